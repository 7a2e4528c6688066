/*
 * Answers questions about paths and the working folder. Kinds and the current folder come from the
 * system, while folder and name parts are cut from the text at the last slash, whether or not the
 * path exists.
 */
#include "platform/posix/posix_working_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace zemt {

Text PosixWorkingFolder::Current() const {
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? Text(folder) : Text(".");
}

WorkingFolder::Kind PosixFileKind(const Text& path) {
    struct stat status {};
    // Every failure of stat counts as Missing, a folder on the way that may not be searched
    // included.
    if (path.empty() || stat(path.c_str(), &status) != 0) return WorkingFolder::Kind::Missing;
    if (S_ISDIR(status.st_mode)) return WorkingFolder::Kind::Folder;
    return S_ISREG(status.st_mode) ? WorkingFolder::Kind::File : WorkingFolder::Kind::Other;
}

WorkingFolder::Kind PosixWorkingFolder::KindOf(const Text& path) const { return PosixFileKind(path); }

bool PosixWorkingFolder::ChangeTo(const Text& folder) { return chdir(folder.c_str()) == 0; }

// "a/b.hex" gives "a", "/b.hex" gives "/", and "b.hex" gives an empty text.
Text PosixWorkingFolder::FolderOf(const Text& path) const {
    const size_t slash = path.rfind('/');
    if (slash == Text::npos) return {};
    return slash == 0 ? Text("/") : path.substr(0, slash);
}

Text PosixWorkingFolder::NameOf(const Text& path) const {
    const size_t slash = path.rfind('/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

Text PosixWorkingFolder::FullPath(const Text& name) const {
    const Text folder = Current();
    // In the root folder the slash is already there, so "/" and "x" make "/x".
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace zemt
