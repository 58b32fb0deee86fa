// Stand-in for the product's programs (viewer, uninstaller): the installer
// only copies them and points shortcuts at them.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
