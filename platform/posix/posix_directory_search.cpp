/*
 * Lists the entries of one folder whose names match a wildcard pattern, and checks and reads
 * single files by name. FindFirst splits the pattern into a folder and a name part, opens the
 * folder and leaves the matching to FindNext. The open directory and the name part are kept from
 * call to call, until Close or another FindFirst ends the search.
 */
#include "platform/posix/posix_directory_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "common/bounded_read.h"
#include "platform/posix/posix_working_folder.h"

namespace zemt {

namespace {

bool SameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool WildcardMatches(const Text& pattern, const Text& name) {
    // Greedy match with one backtrack point for the last "*" seen.
    size_t p = 0, n = 0, starAt = Text::npos, matchedByStar = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            matchedByStar = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt != Text::npos) {
            // The last star takes one more character and matching resumes behind it. With "*ab"
            // and "aab", the star first takes nothing, "b" fails against the second "a", then the
            // star takes one "a" and the rest, "ab", fits.
            p = starAt + 1;
            n = ++matchedByStar;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool PosixDirectorySearch::FindFirst(const Text& pattern, DirectoryEntry& entry) {
    Close();
    const size_t slash = pattern.find_last_of('/');
    const Text folder = slash == Text::npos ? Text(".") : pattern.substr(0, slash + 1);
    namePattern_ = slash == Text::npos ? pattern : pattern.substr(slash + 1);
    directory_ = opendir(folder.c_str());
    if (directory_ == nullptr) return false;
    if (FindNext(entry)) return true;
    Close();
    return false;
}

bool PosixDirectorySearch::FindNext(DirectoryEntry& entry) {
    if (directory_ == nullptr) return false;
    while (const dirent* found = readdir(directory_)) {
        const Text name = found->d_name;
        if (!WildcardMatches(namePattern_, name)) continue;
        // Follows links: a link to a regular file is one; a dangling link,
        // a folder, FIFO, socket or device is not.
        struct stat status {};
        const bool regular = fstatat(dirfd(directory_), found->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
        // An entry that is no regular file is given too, marked false: "*" also matches "." and
        // "..".
        entry = DirectoryEntry{name, regular};
        return true;
    }
    return false;
}

void PosixDirectorySearch::Close() {
    if (directory_ != nullptr) closedir(directory_);
    directory_ = nullptr;
}

bool PosixFileProbe::IsRegularFile(const Text& name) const { return PosixFileKind(name) == WorkingFolder::Kind::File; }

// Non-blocking, so that a FIFO put in the file's place cannot hang the window.
bool PosixFileProbe::ReadAtMost(const Text& name, size_t limit, Text& bytes) const {
    const int file = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return false;
    const bool complete = ReadBounded(limit, bytes, [&](char* buffer, size_t wanted) -> long {
        // A read interrupted by a signal is repeated; another error reaches ReadBounded as a
        // negative count.
        ssize_t got;
        do got = read(file, buffer, wanted);
        while (got < 0 && errno == EINTR);
        return static_cast<long>(got);
    });
    close(file);
    return complete;
}

}  // namespace zemt
