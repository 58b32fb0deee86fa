// A plain Win32 program that looks at another program's windows from
// outside: gui_window_probe TITLE [--forge] [--close]. Prints one line per
// window, the top-level window first, then its children and owned windows:
//   class=NAME title=TEXT parent=CLASS owner=CLASS style=0x.. exstyle=0x..
//   classstyle=0x.. x=.. y=.. w=.. h=.. cw=.. ch=..
// (x, y relative to the parent's client area, or on the screen).
#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

HWND top;

void ClassOf(HWND window, char* out, int size)
{
    out[0] = '\0';
    if (window)
        GetClassNameA(window, out, size);
    if (!out[0])
        strcpy(out, "-");
}

void Describe(HWND window)
{
    char name[64], title[64], parentName[64], ownerName[64];
    ClassOf(window, name, sizeof(name));
    GetWindowTextA(window, title, sizeof(title));
    HWND parent = GetAncestor(window, GA_PARENT);
    if (parent == GetDesktopWindow())
        parent = nullptr;
    ClassOf(parent, parentName, sizeof(parentName));
    ClassOf(GetWindow(window, GW_OWNER), ownerName, sizeof(ownerName));
    RECT r, client;
    GetWindowRect(window, &r);
    GetClientRect(window, &client);
    POINT origin = {r.left, r.top};
    if (parent)
        ScreenToClient(parent, &origin);
    printf("class=%s title=%s parent=%s owner=%s style=0x%08lx exstyle=0x%08lx classstyle=0x%08lx "
           "x=%ld y=%ld w=%ld h=%ld cw=%ld ch=%ld\n",
           name, title[0] ? title : "-", parentName, ownerName,
           (unsigned long)GetWindowLongA(window, GWL_STYLE),
           (unsigned long)GetWindowLongA(window, GWL_EXSTYLE),
           (unsigned long)GetClassLongA(window, GCL_STYLE),
           origin.x, origin.y, r.right - r.left,
           r.bottom - r.top, client.right, client.bottom);
}

BOOL CALLBACK Child(HWND window, LPARAM)
{
    Describe(window);
    return TRUE;
}

BOOL CALLBACK Owned(HWND window, LPARAM)
{
    if (window != top && GetWindow(window, GW_OWNER) == top)
        Describe(window);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: gui_window_probe TITLE [--forge] [--close]\n");
        return 2;
    }
    top = FindWindowA(nullptr, argv[1]);
    if (!top) {
        printf("no window\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "--forge")) {
            // Posting messages carry a record address: send ones this program made up.
            PostMessageA(top, 0x2446, (WPARAM)0x00400000, 0x04100701);
            PostMessageA(top, 0x2446, (WPARAM)0xDEADBEEF, 0x04100701);
            PostMessageA(top, 0x2446, 0, 0);
        }
    }
    Describe(top);
    EnumChildWindows(top, Child, 0);
    EnumWindows(Owned, 0);
    fflush(stdout);
    for (int i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "--close"))
            PostMessageA(top, WM_CLOSE, 0, 0);
    }
    return 0;
}
