// A DLL planted where files arrive, under the name of a DLL that Windows
// would look for there: loaded, it writes its own path into the file that
// ZEMT_PLANTED_MARKER names, so that a test sees it was loaded.
#include <windows.h>

#include <cstdio>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char marker[MAX_PATH], name[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("ZEMT_PLANTED_MARKER", marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || GetModuleFileNameA(self, name, MAX_PATH) == 0) return TRUE;
    FILE* out = fopen(marker, "a");
    if (out) {
        fprintf(out, "%s\n", name);
        fclose(out);
    }
    return TRUE;
}

// What a program, or Windows' own DLLs, call in the DLLs planted under
// their names: each fails, so that a program that loaded one goes on to
// the check, rather than stopping on a function it did not find.
extern "C" __declspec(dllexport) HRESULT WINAPI SetWindowTheme(HWND, LPCWSTR, LPCWSTR) { return E_NOTIMPL; }
extern "C" __declspec(dllexport) HANDLE WINAPI OpenThemeData(HWND, LPCWSTR) { return nullptr; }
extern "C" __declspec(dllexport) HRESULT WINAPI CloseThemeData(HANDLE) { return E_NOTIMPL; }
extern "C" __declspec(dllexport) BOOL WINAPI IsThemeActive() { return FALSE; }
extern "C" __declspec(dllexport) BOOL WINAPI IsAppThemed() { return FALSE; }
extern "C" __declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void*) { return FALSE; }
extern "C" __declspec(dllexport) void WINAPI InitCommonControls() {}
