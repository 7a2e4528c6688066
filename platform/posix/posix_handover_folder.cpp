#include "platform/posix/posix_handover_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zemt {

namespace {

bool WriteAll(int file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

std::unique_ptr<HandoverFolder> PosixHandoverFolders::Make(const Text& fileName, std::string_view bytes,
                                                           Text& failureReason) {
    const char* temporary = std::getenv("TMPDIR");
    const Text base = temporary && temporary[0] == '/' ? temporary : "/tmp";
    Text folder = base + "/zemt-riro-updater-XXXXXX";
    if (!mkdtemp(folder.data())) {
        failureReason = "the folder " + base + " cannot be written (" + std::strerror(errno) + ")";
        return nullptr;
    }
    const Text path = folder + "/" + fileName;
    // Removed with the file when it goes: on a failure below too.
    auto handover = std::make_unique<HandoverFolder>(folder, [folder, path] {
        unlink(path.c_str());
        rmdir(folder.c_str());
    });
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool written = file >= 0 && WriteAll(file, bytes);
    const int error = errno;
    const bool closed = file >= 0 && close(file) == 0;
    if (!written || !closed) {
        failureReason = "the file " + path + " cannot be written (" + std::strerror(written ? errno : error) + ")";
        return nullptr;
    }
    return handover;
}

}  // namespace zemt
