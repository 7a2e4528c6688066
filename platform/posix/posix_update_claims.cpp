#include "platform/posix/posix_update_claims.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace zemt {

namespace {

// Leading NUL: the abstract namespace, which holds no file.
constexpr char kName[] = "\0zemt-riro-firmware-updater/update";

class PosixUpdateClaim : public UpdateClaim {
public:
    explicit PosixUpdateClaim(int socket) : socket_(socket) {}
    ~PosixUpdateClaim() override { close(socket_); }
    PosixUpdateClaim(const PosixUpdateClaim&) = delete;
    PosixUpdateClaim& operator=(const PosixUpdateClaim&) = delete;

private:
    int socket_;
};

}  // namespace

std::unique_ptr<UpdateClaim> PosixUpdateClaims::TryClaim() {
    // Without close-on-exec: the children started while it is held keep it.
    const int claim = socket(AF_UNIX, SOCK_STREAM, 0);
    if (claim < 0) return std::make_unique<UpdateClaim>();  // no sockets: nothing to tell by
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, kName, sizeof kName - 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + sizeof kName - 1);
    if (bind(claim, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return std::make_unique<PosixUpdateClaim>(claim);
    const int error = errno;
    close(claim);
    // Only a name in use tells of another update; any other refusal lets the
    // update go on, as where no claim is kept.
    return error == EADDRINUSE ? nullptr : std::make_unique<UpdateClaim>();
}

}  // namespace zemt
