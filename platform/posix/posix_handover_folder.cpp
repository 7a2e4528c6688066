#include "platform/posix/posix_handover_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "words/catalogue.h"

namespace zemt {

namespace {

constexpr const char* kLockName = ".in-use";
constexpr time_t kUnlockedFolderSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(kUnlockedHandoverFolderAge).count();

Text TemporaryBase() {
    const char* temporary = std::getenv("TMPDIR");
    return temporary && temporary[0] == '/' ? temporary : "/tmp";
}

// The error code picks the kind and its text is added to the reason: ENOSPC gives DiskFull and
// "... cannot be written (No space left on device)".
HandoverFailure FailureOf(int error, Text reason) {
    using Kind = HandoverFailure::Kind;
    const Kind kind = error == ENOSPC || error == EDQUOT                    ? Kind::DiskFull
                      : error == EACCES || error == EPERM || error == EROFS ? Kind::AccessDenied
                                                                            : Kind::Other;
    return {kind, std::move(reason) + " (" + std::strerror(error) + ")"};
}

// A write may take only part of the bytes: if 60 of 100 are taken, the loop goes on with the other
// 40. A count of zero is a failure, or the loop could spin forever. Empty input succeeds without a
// write.
bool WriteAll(int file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Removes the files in a left-behind folder and the folder, by descriptor:
// nothing outside it is reached, whatever its names link to.
void RemoveFolder(int base, const char* name, int folder) {
    // closedir closes the descriptor it was given, so it gets a duplicate: folder is still needed
    // for unlinkat and is closed by the caller.
    if (DIR* entries = fdopendir(dup(folder))) {
        while (const dirent* entry = readdir(entries))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlinkat(folder, entry->d_name, 0);
        closedir(entries);
    }
    // Works only on an empty folder. Subfolders are not removed above, so a folder that has one
    // stays.
    unlinkat(base, name, AT_REMOVEDIR);
}

// A folder and its lock file, held for the folder's life. Its files are
// reached by descriptor, and made new: nothing outside it is ever written,
// whatever a name in it links to.
class PosixHandoverFolder : public HandoverFolder {
public:
    PosixHandoverFolder(Text path, int folder, int lock) : path_(std::move(path)), folder_(folder), lock_(lock) {}
    ~PosixHandoverFolder() override {
        const Text base = path_.substr(0, path_.rfind('/'));
        const int parent = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ >= 0) close(lock_);
        if (parent >= 0) {
            RemoveFolder(parent, path_.c_str() + base.size() + 1, folder_);
            close(parent);
        }
        close(folder_);
    }
    PosixHandoverFolder(const PosixHandoverFolder&) = delete;
    PosixHandoverFolder& operator=(const PosixHandoverFolder&) = delete;

    const Text& Path() const override { return path_; }
    bool Put(const Text& fileName, std::string_view bytes, HandoverFailure& failure) override {
        const int file = openat(folder_, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool written = file >= 0 && WriteAll(file, bytes);
        const int error = errno;
        const bool closed = file >= 0 && close(file) == 0;
        if (written && closed) return true;
        failure =
            FailureOf(written ? errno : error, Say(Message::FileCannotBeWritten, {{"path", path_ + "/" + fileName}}));
        return false;
    }
    // A regular file alone: a FIFO or a device planted under the name
    // opens without waiting and is refused, so no read can hang the window.
    std::optional<std::string> Read(const Text& fileName, size_t limit) const override {
        const int file = openat(folder_, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0) return std::nullopt;
        struct stat status {};
        if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
            close(file);
            return std::nullopt;
        }
        std::string bytes(limit + 1, '\0');
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t count = read(file, bytes.data() + got, bytes.size() - got);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                close(file);
                return std::nullopt;
            }
            if (count == 0) break;
            got += static_cast<size_t>(count);
        }
        close(file);
        bytes.resize(got);
        return bytes;
    }

private:
    Text path_;
    int folder_;
    int lock_;
};

}  // namespace

std::unique_ptr<HandoverFolder> PosixHandoverFolders::Make(const Text& fileName, std::string_view bytes,
                                                           HandoverFailure& failure) {
    const Text base = TemporaryBase();
    Text folder = base + "/" + Text(kHandoverFolderPrefix) + "XXXXXX";
    if (!mkdtemp(folder.data())) {
        failure = FailureOf(errno, Say(Message::FolderCannotBeWritten, {{"folder", base}}));
        return nullptr;
    }
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        failure = FailureOf(errno, Say(Message::FolderCannotBeOpenedReason, {{"folder", folder}}));
        rmdir(folder.c_str());
        return nullptr;
    }
    // Held locked for the folder's life. avrdude inherits it (no
    // O_CLOEXEC): the lock, which is the open file's, so lasts while any run
    // in the folder goes on, also after its updater was killed.
    const int lock = openat(descriptor, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (lock >= 0) flock(lock, LOCK_EX | LOCK_NB);
    // Removed with its files when it goes: on a failure below too.
    auto handover = std::make_unique<PosixHandoverFolder>(folder, descriptor, lock);
    if (!handover->Put(fileName, bytes, failure)) return nullptr;
    return handover;
}

void PosixHandoverFolders::RemoveLeftBehind() {
    const int base = open(TemporaryBase().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return;
    DIR* entries = fdopendir(dup(base));
    while (const dirent* entry = entries ? readdir(entries) : nullptr) {
        if (!std::string_view(entry->d_name).starts_with(kHandoverFolderPrefix)) continue;
        // Refuses a link or a plain file that merely bears the prefix.
        const int folder = openat(base, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        struct stat status {};
        // The base may be shared, as /tmp is: folders of other users are passed over.
        if (fstat(folder, &status) == 0 && status.st_uid == getuid()) {
            const int lock = openat(folder, kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            const bool leftBehind =
                lock >= 0 ? flock(lock, LOCK_EX | LOCK_NB) == 0
                          : errno == ENOENT && std::time(nullptr) - status.st_mtime > kUnlockedFolderSeconds;
            if (leftBehind) RemoveFolder(base, entry->d_name, folder);
            // Closed after the removal, so that two updaters sweeping at once do not both hold the
            // same lock.
            if (lock >= 0) close(lock);
        }
        close(folder);
    }
    if (entries) closedir(entries);
    close(base);
}

}  // namespace zemt
