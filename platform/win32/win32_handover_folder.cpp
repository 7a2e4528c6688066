#include "platform/win32/win32_handover_folder.h"

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/win32/win32_child_process.h"
#include "platform/win32/win32_system_text.h"
#include "words/catalogue.h"

namespace zemt {

namespace {

constexpr std::string_view kLockName = "in-use";
// An age of one second would be 10,000,000 ticks, the unit in which Ticks gives file times.
constexpr ULONGLONG kUnlockedFolderTicks =  // in the 100 ns of a FILETIME
    std::chrono::duration_cast<std::chrono::duration<ULONGLONG, std::ratio<1, 10'000'000>>>(kUnlockedHandoverFolderAge)
        .count();

// The user the updater runs as, as a SID string ("S-1-5-21-..."); empty
// when the system does not tell.
Text ProcessUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    // This first call is expected to fail: it only tells the size, which varies with the length of
    // the SID.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    Text sid;
    char* text = nullptr;
    // The SID lies inside buffer, so it is turned into text while buffer lives.
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

// Full access for the updater's user only, inherited by the files, none for
// anyone else. The user's own SID, not OWNER RIGHTS: Wine run by a normal
// user maps OWNER RIGHTS to no right at all, and the folder's maker could
// not open it.
class UserOnly {
public:
    // In the descriptor, P keeps out entries inherited from the parent folder, OICI passes the
    // entry on to files and subfolders, and FA is full file access. The system allocates the
    // descriptor, which is why the destructor frees it with LocalFree.
    UserOnly() {
        attributes_.nLength = sizeof attributes_;
        const Text sid = ProcessUserSid();
        if (sid.empty() || ConvertStringSecurityDescriptorToSecurityDescriptorA(
                               ("D:P(A;OICI;FA;;;" + sid + ")").c_str(), SDDL_REVISION_1,
                               &attributes_.lpSecurityDescriptor, nullptr) == 0)
            attributes_.lpSecurityDescriptor = nullptr;
    }
    ~UserOnly() {
        if (attributes_.lpSecurityDescriptor) LocalFree(attributes_.lpSecurityDescriptor);
    }
    UserOnly(const UserOnly&) = delete;
    UserOnly& operator=(const UserOnly&) = delete;
    SECURITY_ATTRIBUTES* Attributes() { return attributes_.lpSecurityDescriptor ? &attributes_ : nullptr; }

private:
    SECURITY_ATTRIBUTES attributes_{};
};

// Sorts the error into the kinds the caller can tell apart and adds the system's own words in
// brackets. The code is passed in, since a later system call could replace the last error.
HandoverFailure FailureOf(DWORD error, Text reason) {
    using Kind = HandoverFailure::Kind;
    const Kind kind = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL    ? Kind::DiskFull
                      : error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? Kind::AccessDenied
                                                                                     : Kind::Other;
    return {kind, std::move(reason) + " (" + SystemErrorText(error) + ")"};
}

// Removes the files of a folder, then the folder.
void RemoveFolder(const Text& folder) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Subfolders are passed over, as are "." and "..", which the search also returns. A
            // folder that holds a subfolder therefore stays, because RemoveDirectoryA removes
            // empty folders only.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// The high half is widened before the shift, which would otherwise exceed its 32 bits: high 1 and
// low 0 give 4,294,967,296.
ULONGLONG Ticks(const FILETIME& time) { return ULONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime; }

// A folder and its lock file, open and shared with nobody for the folder's
// life. Its files are made new; a reparse point in it is never followed.
class Win32HandoverFolder : public HandoverFolder {
public:
    Win32HandoverFolder(Text path, HANDLE lock) : path_(std::move(path)), lock_(lock) {}
    ~Win32HandoverFolder() override {
        if (lock_ != INVALID_HANDLE_VALUE) CloseHandle(lock_);
        RemoveFolder(path_);
    }
    Win32HandoverFolder(const Win32HandoverFolder&) = delete;
    Win32HandoverFolder& operator=(const Win32HandoverFolder&) = delete;

    const Text& Path() const override { return path_; }
    bool Put(const Text& fileName, std::string_view bytes, HandoverFailure& failure) override {
        const Text path = path_ + "\\" + fileName;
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
        if (written && closed) return true;
        failure = FailureOf(error, Say(Message::FileCannotBeWritten, {{"path", path}}));
        return false;
    }
    std::optional<std::string> Read(const Text& fileName, size_t limit) const override {
        const HANDLE file = CreateFileA((path_ + "\\" + fileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) return std::nullopt;
        BY_HANDLE_FILE_INFORMATION information{};
        std::optional<std::string> bytes;
        if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
            !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
            bytes.emplace(limit + 1, '\0');
            size_t got = 0;
            DWORD count = 0;
            while (got < bytes->size() &&
                   ReadFile(file, bytes->data() + got,
                            static_cast<DWORD>(std::min<size_t>(bytes->size() - got, 1u << 20)), &count, nullptr) &&
                   count > 0)
                got += count;
            bytes->resize(got);
        }
        CloseHandle(file);
        return bytes;
    }

private:
    Text path_;
    HANDLE lock_;
};

}  // namespace

std::unique_ptr<HandoverFolder> Win32HandoverFolders::Make(const Text& fileName, std::string_view bytes,
                                                           HandoverFailure& failure) {
    const Text temporary = GrownSystemText(GetTempPathA);
    if (temporary.empty()) {
        failure = FailureOf(GetLastError(), Say(Message::NoTemporaryFolder));
        return nullptr;
    }
    UserOnly userOnly;
    static std::atomic<unsigned> made{0};
    Text folder;
    for (int attempt = 0;; ++attempt) {
        folder = temporary + Text(kHandoverFolderPrefix) + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(made++) + "-" + std::to_string(GetTickCount64());
        if (CreateDirectoryA(folder.c_str(), userOnly.Attributes())) break;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS || attempt >= 100) {
            failure = FailureOf(error, Say(Message::FolderCannotBeMade, {{"folder", folder}}));
            return nullptr;
        }
    }
    // Open, sharing nothing, for the folder's life. avrdude inherits the
    // handle, so the lock file cannot be deleted while any run in the folder
    // goes on, also after its updater was killed.
    SECURITY_ATTRIBUTES inherited{};
    inherited.nLength = sizeof inherited;
    inherited.bInheritHandle = TRUE;
    const HANDLE lock = CreateFileA((folder + "\\" + Text(kLockName)).c_str(), GENERIC_WRITE, 0, &inherited, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Removed with its files when it goes: on a failure below too.
    auto handover = std::make_unique<Win32HandoverFolder>(folder, lock);
    if (!handover->Put(fileName, bytes, failure)) return nullptr;
    return handover;
}

void Win32HandoverFolders::RemoveLeftBehind() {
    const Text temporary = GrownSystemText(GetTempPathA);
    if (temporary.empty()) return;
    WIN32_FIND_DATAA found;
    // GetTempPathA ends its path with a backslash, so the prefix follows it directly.
    const HANDLE search = FindFirstFileA((temporary + Text(kHandoverFolderPrefix) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    do {
        // A link to a folder carries the directory attribute too; it is skipped so that the files
        // it leads to are not deleted.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const Text folder = temporary + found.cFileName;
        // Deleting the lock file fails while its updater holds it open.
        const bool leftBehind = DeleteFileA((folder + "\\" + Text(kLockName)).c_str()) ||
                                (GetLastError() == ERROR_FILE_NOT_FOUND &&
                                 Ticks(now) - Ticks(found.ftLastWriteTime) > kUnlockedFolderTicks);
        // A folder whose lock file is absent may be one that Make has only just created, so it
        // must first pass the age limit. Any other error, such as a sharing violation from a lock
        // still held, leaves the folder alone.
        if (leftBehind) RemoveFolder(folder);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace zemt
