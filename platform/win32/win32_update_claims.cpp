/*
 * The claim is the mutex's existence, not its ownership: nobody waits on it or locks it, and
 * closing the last handle frees the claim.
 */
#include "platform/win32/win32_update_claims.h"

#include <windows.h>

namespace zemt {

namespace {

class Win32UpdateClaim : public UpdateClaim {
public:
    explicit Win32UpdateClaim(HANDLE mutex) : mutex_(mutex) {}
    ~Win32UpdateClaim() override { CloseHandle(mutex_); }
    Win32UpdateClaim(const Win32UpdateClaim&) = delete;
    Win32UpdateClaim& operator=(const Win32UpdateClaim&) = delete;

private:
    HANDLE mutex_;
};

}  // namespace

std::unique_ptr<UpdateClaim> Win32UpdateClaims::TryClaim() {
    SECURITY_ATTRIBUTES inherited{};
    inherited.nLength = sizeof inherited;
    inherited.bInheritHandle = TRUE;
    const HANDLE mutex = CreateMutexW(&inherited, FALSE, L"Global\\ZEMT-Riro-Firmware-Updater-update");
    // Read before any other call can overwrite it: an existing mutex still yields a valid handle,
    // and only this code tells. Failures other than denied access grant a claim that holds no
    // mutex.
    const DWORD error = GetLastError();
    // Another user's mutex may refuse this user's access: it exists all the same.
    if (!mutex) return error == ERROR_ACCESS_DENIED ? nullptr : std::make_unique<UpdateClaim>();
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<Win32UpdateClaim>(mutex);
}

}  // namespace zemt
