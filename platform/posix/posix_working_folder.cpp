// The working folder on POSIX systems: getcwd, stat and chdir, with "/"
// between a path's names.
#include "catalogue/system_working_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace zemt {

Text SystemWorkingFolder::Current() const {
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? Text(folder) : Text(".");
}

WorkingFolder::Kind SystemWorkingFolder::KindOf(const Text& path) const {
    struct stat status {};
    if (path.empty() || stat(path.c_str(), &status) != 0) return Kind::Missing;
    if (S_ISDIR(status.st_mode)) return Kind::Folder;
    return S_ISREG(status.st_mode) ? Kind::File : Kind::Other;
}

bool SystemWorkingFolder::ChangeTo(const Text& folder) { return chdir(folder.c_str()) == 0; }

Text SystemWorkingFolder::FolderOf(const Text& path) const {
    const size_t slash = path.rfind('/');
    if (slash == Text::npos) return {};
    return slash == 0 ? Text("/") : path.substr(0, slash);
}

Text SystemWorkingFolder::NameOf(const Text& path) const {
    const size_t slash = path.rfind('/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

Text SystemWorkingFolder::FullPath(const Text& name) const {
    const Text folder = Current();
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace zemt
