#pragma once
// A throwaway folder made the current directory, and the stand-in avrdude
// first on PATH, for the Windows tests.
#include <windows.h>

#include <fstream>
#include <string>

namespace zemt::testing {

class CurrentFolder {
public:
    CurrentFolder() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + "zemt-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(next_++);
        CreateDirectoryA(path_.c_str(), nullptr);
        GetCurrentDirectoryA(MAX_PATH, previous_);
        SetCurrentDirectoryA(path_.c_str());
    }
    ~CurrentFolder() {
        SetCurrentDirectoryA(previous_);  // then remove what the test left, one level deep
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = path_ + "\\" + found.cFileName;
                SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryA(name.c_str());
                else DeleteFileA(name.c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    void File(const std::string& name) const { std::ofstream(path_ + "\\" + name) << ":00000001FF\n"; }
    const std::string& Path() const { return path_; }

private:
    static inline int next_ = 0;
    std::string path_;
    char previous_[MAX_PATH] = {};
};

inline void PutStandInFirstOnPath() {
    static bool done = false;
    if (done) return;
    done = true;
    char path[32767];
    GetEnvironmentVariableA("PATH", path, sizeof path);
    std::string standIn = ZEMT_STAND_IN_DIR;
    for (char& c : standIn) if (c == '/') c = '\\';
    // Wine sees the build folder through its Z: drive.
    SetEnvironmentVariableA("PATH", ("Z:" + standIn + ";" + path).c_str());
}

inline std::string WindowsPath(std::string unixPath) {
    for (char& c : unixPath) if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

}  // namespace zemt::testing
