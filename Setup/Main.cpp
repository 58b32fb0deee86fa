#include "Setup.h"
#include "SetupState.h"

#include <windows.h>
#include <objbase.h>
#include <new>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (!LoadSetupData()) {
        // An incomplete installer folder is told; nothing has been touched.
        MessageBoxA(nullptr, GetStartupProblems().data, GetStartupCaption().data, MB_OK | MB_ICONERROR);
        return 1;
    }
    // Apartment-threaded, as the folder browser and the shell links need it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Setup* wizard = new (std::nothrow) Setup();
    if (wizard) {
        wizard->AddRef();
        // Returns once the message loop has ended.
        wizard->Create(instance, nullptr);
        wizard->Release();
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
