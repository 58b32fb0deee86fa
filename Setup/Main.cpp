#include "Setup.h"
#include "SetupState.h"

#include <windows.h>
#include <new>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (!LoadSetupData())
        return 0;
    Setup* wizard = new (std::nothrow) Setup();
    if (!wizard)
        return 0;
    wizard->AddRef();
    // Returns once the message loop has ended.
    wizard->Create(instance, nullptr);
    wizard->Release();
    return 0;
}
