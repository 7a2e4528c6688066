#pragma once
// Text as the updater handles it, character positions counted from 1.
//
// The one rule for its encoding, which every other file refers to: Text is
// UTF-8. It is the system's own 8-bit encoding on Linux, and on Windows the
// updater's manifest makes UTF-8 the code page of every 8-bit call (the
// "A" functions); avrdude's output is turned into it from the console's
// code page. Bytes that are not UTF-8 (a name made in another encoding) are
// kept as they are, never changed, and DisplayText shows them.
#include <string>
#include <vector>

namespace zemt {

using Text = std::string;

// The characters of s from position p on, n of them, or as many as remain.
// A p below 1 counts as 1; an empty s, a p past the end or an n of 0 or less
// give the empty text.
Text Copy(const Text& s, long p, long n);

// Bytes as a person can read them: valid UTF-8 stays as it is, every other
// byte is shown as the Latin-1 character of the same value.
std::string DisplayText(const Text& bytes);

// A letter A-Z in lower case; every other byte as it is, on every system and
// in every locale.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The items of a list such as PATH, in order, empty ones included.
std::vector<Text> SplitList(const Text& list, char separator);

}  // namespace zemt
