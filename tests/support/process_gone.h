#pragma once
// Whether a process, named by its id, is gone: no longer there, or ended and
// waiting only to be reaped.
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#endif

namespace zemt::testing {

inline bool ProcessGone(const std::string& id) {
#ifdef _WIN32
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(id)));
    if (!process) return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    std::ifstream stat("/proc/" + id + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t name = line.rfind(')');
    return name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'Z';
#endif
}

}  // namespace zemt::testing
