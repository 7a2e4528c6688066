#include "platform/win32/win32_handover_folder.h"

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>

#include "platform/win32/win32_child_process.h"
#include "platform/win32/win32_system_text.h"

namespace zemt {

namespace {

// Full access for the owner only, inherited by the file, none for anyone else.
class OwnerOnly {
public:
    OwnerOnly() {
        attributes_.nLength = sizeof attributes_;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;OICI;FA;;;OW)", SDDL_REVISION_1,
                                                                 &attributes_.lpSecurityDescriptor, nullptr) == 0)
            attributes_.lpSecurityDescriptor = nullptr;
    }
    ~OwnerOnly() {
        if (attributes_.lpSecurityDescriptor) LocalFree(attributes_.lpSecurityDescriptor);
    }
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;
    SECURITY_ATTRIBUTES* Attributes() { return attributes_.lpSecurityDescriptor ? &attributes_ : nullptr; }

private:
    SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace

std::unique_ptr<HandoverFolder> Win32HandoverFolders::Make(const Text& fileName, std::string_view bytes,
                                                           Text& failureReason) {
    const Text temporary = GrownSystemText(GetTempPathA);
    if (temporary.empty()) {
        failureReason = "the temporary folder cannot be found (" + SystemErrorText(GetLastError()) + ")";
        return nullptr;
    }
    OwnerOnly ownerOnly;
    static std::atomic<unsigned> made{0};
    Text folder;
    for (int attempt = 0;; ++attempt) {
        folder = temporary + "zemt-riro-updater-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(made++) + "-" + std::to_string(GetTickCount64());
        if (CreateDirectoryA(folder.c_str(), ownerOnly.Attributes())) break;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS || attempt >= 100) {
            failureReason = "the folder " + folder + " cannot be made (" + SystemErrorText(error) + ")";
            return nullptr;
        }
    }
    const Text path = folder + "\\" + fileName;
    // Removed with the file when it goes: on a failure below too.
    auto handover = std::make_unique<HandoverFolder>(folder, [folder, path] {
        DeleteFileA(path.c_str());
        RemoveDirectoryA(folder.c_str());
    });
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool written = file != INVALID_HANDLE_VALUE;
    while (written && !bytes.empty()) {
        DWORD count = 0;
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        written = WriteFile(file, bytes.data(), piece, &count, nullptr) != 0 && count > 0;
        bytes.remove_prefix(count);
    }
    const DWORD error = GetLastError();
    const bool closed = file != INVALID_HANDLE_VALUE && CloseHandle(file) != 0;
    if (!written || !closed) {
        failureReason = "the file " + path + " cannot be written (" + SystemErrorText(error) + ")";
        return nullptr;
    }
    return handover;
}

}  // namespace zemt
