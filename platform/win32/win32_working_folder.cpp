/*
 * Answers questions about the process's current folder and splits paths into folder and last name.
 * The splitting is pure text work around one helper, so FolderOf and NameOf agree on where the
 * name starts; the other methods ask the system, and the current folder they read or change is
 * shared by the whole process.
 */
#include "platform/win32/win32_working_folder.h"

#include <windows.h>

#include "platform/win32/win32_system_text.h"

namespace zemt {

namespace {

// Where a path's last name begins.
size_t NameStart(const Text& path) {
    const size_t separator = path.find_last_of("\\/");
    if (separator != Text::npos) return separator + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;  // "C:name"
}

}  // namespace

Text Win32WorkingFolder::Current() const {
    const Text folder = GrownSystemText(GetCurrentDirectoryA);
    return folder.empty() ? Text(".") : folder;
}

WorkingFolder::Kind Win32FileKind(const Text& path) {
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
    // Any failure to read the attributes counts as Missing, a refused access as well as an absent
    // name.
    if (attributes == INVALID_FILE_ATTRIBUTES) return WorkingFolder::Kind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return WorkingFolder::Kind::Folder;
    return attributes & FILE_ATTRIBUTE_DEVICE ? WorkingFolder::Kind::Other : WorkingFolder::Kind::File;
}

WorkingFolder::Kind Win32WorkingFolder::KindOf(const Text& path) const { return Win32FileKind(path); }

bool Win32WorkingFolder::ChangeTo(const Text& folder) { return SetCurrentDirectoryA(folder.c_str()) != 0; }

Text Win32WorkingFolder::FolderOf(const Text& path) const {
    const size_t start = NameStart(path);
    if (start == 0) return {};
    // For "C:\dir\a.hex" the name starts at 7, so this takes "C:\dir\" and the step below trims it
    // to "C:\dir"; "C:a.hex" gives "C:".
    Text folder = path.substr(0, start);
    // "C:\name" keeps its root; "dir\name" loses the separator.
    const bool root = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':') || folder.size() == 2;
    if (!root && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

Text Win32WorkingFolder::NameOf(const Text& path) const { return path.substr(NameStart(path)); }

Text Win32WorkingFolder::FullPath(const Text& name) const {
    const Text folder = Current();
    // A drive's root already ends in a backslash: "C:\" gives "C:\a.hex", while "C:\dir" needs one
    // added.
    return folder.ends_with('\\') ? folder + name : folder + "\\" + name;
}

}  // namespace zemt
