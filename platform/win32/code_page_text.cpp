#include "platform/win32/code_page_text.h"

#include <cstdlib>
#include <vector>

namespace zemt {

UINT SystemAnsiCodePage() {
    char value[16] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", "ACP", RRF_RT_REG_SZ,
                     nullptr, value, &size) == ERROR_SUCCESS) {
        const UINT page = static_cast<UINT>(std::strtoul(value, nullptr, 10));
        if (page > 0 && page <= 65535) return page;
    }
    return 1252;  // the registry always names it; this is Windows' own default
}

void CodePageToUtf8::Append(const char* bytes, size_t count, std::string& out) const {
    if (count == 0) return;
    if (codePage_ == CP_UTF8) {
        out.append(bytes, count);
        return;
    }
    const int length = static_cast<int>(count);
    const int wide = MultiByteToWideChar(codePage_, 0, bytes, length, nullptr, 0);
    if (wide <= 0) {  // a code page the system cannot turn: the bytes as they are
        out.append(bytes, count);
        return;
    }
    std::vector<wchar_t> text(static_cast<size_t>(wide));
    MultiByteToWideChar(codePage_, 0, bytes, length, text.data(), wide);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data() + at, size, nullptr, nullptr);
}

void CodePageToUtf8::Convert(const char* bytes, size_t count, std::string& out) {
    if (count == 0) return;
    if (waitingLead_) {  // its second byte is the first here
        const char pair[2] = {*waitingLead_, bytes[0]};
        waitingLead_.reset();
        Append(pair, 2, out);
        ++bytes;
        --count;
    }
    // Where a two-byte character starts at the last byte, that byte waits.
    size_t at = 0;
    while (at < count) at += IsDBCSLeadByteEx(codePage_, static_cast<BYTE>(bytes[at])) ? 2 : 1;
    if (at > count) {
        waitingLead_ = bytes[count - 1];
        --count;
    }
    Append(bytes, count, out);
}

void CodePageToUtf8::Finish(std::string& out) {
    if (!waitingLead_) return;
    const char lead = *waitingLead_;
    waitingLead_.reset();
    Append(&lead, 1, out);
}

}  // namespace zemt
