#pragma once
// DLLs from where Windows keeps them, never from where files arrive. A DLL
// that is not one of Windows' known DLLs is looked for first in the
// program's own folder, then in the working folder: a file of its name
// there would run inside the updater. So the updater imports only known
// DLLs, loads the others from the system folder by their full path, and
// keeps its own folder free of anything a user puts there.
#include <windows.h>

#include "common/text.h"

namespace zemt {

// First thing in the program: every later load, by the updater or by
// Windows for it, looks in the system folder only (and the working folder
// is never looked in).
void LoadDllsFromTheSystemOnly();

// A DLL of the system folder, by its full path; null when it is not there.
HMODULE SystemLibrary(const wchar_t* name);

// A function of a loaded DLL, in the type it is called with.
template <typename Function>
bool FindFunction(HMODULE module, const char* name, Function& function) {
    function =
        module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
    return function != nullptr;
}

// The folder of the updater's program file, and the folder inside it that
// holds avrdude.exe and its DLLs.
Text OwnFolder();
Text AvrdudeFolder();

}  // namespace zemt
