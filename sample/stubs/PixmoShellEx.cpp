// Stand-in for the product's shell extension: registering it leaves a mark
// in the registry that the installer's tests can read back.
#include <windows.h>

namespace {
const char kMarkKey[] = "Software\\Pixmo\\ShellExtension";
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer()
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kMarkKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    char path[MAX_PATH] = "";
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&DllRegisterServer), &self);
    GetModuleFileNameA(self, path, sizeof path);
    RegSetValueExA(key, "Registered", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), lstrlenA(path) + 1);
    RegCloseKey(key);
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer()
{
    RegDeleteKeyA(HKEY_CURRENT_USER, kMarkKey);
    return S_OK;
}
