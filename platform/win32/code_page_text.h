#pragma once
// A child's output, written in an 8-bit code page, turned into the core's
// UTF-8, however the bytes are cut into reads.
#include <windows.h>

#include <optional>
#include <string>

namespace zemt {

// The system's ANSI code page, as programs without a manifest of their own
// use it (the updater's own, under its UTF-8 manifest, is UTF-8). A console
// program's text, its paths and the system's messages written to a pipe
// are in it: only a console shows them in the OEM code page.
UINT SystemAnsiCodePage();

class CodePageToUtf8 {
public:
    explicit CodePageToUtf8(UINT codePage) : codePage_(codePage) {}
    // Appends the UTF-8 of the bytes to out. A lead byte of a two-byte
    // character at the end waits for its second byte. Every byte counts, a
    // NUL included. Bytes of CP_UTF8 pass as they are.
    void Convert(const char* bytes, size_t count, std::string& out);
    // The output has ended: a lead byte still waiting is turned alone.
    void Finish(std::string& out);

private:
    void Append(const char* bytes, size_t count, std::string& out) const;

    UINT codePage_;
    std::optional<char> waitingLead_;  // a lead byte whose second byte has not come yet
};

}  // namespace zemt
