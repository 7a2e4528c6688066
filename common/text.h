#pragma once
// 8-bit text as the updater handles it: bytes in the system's code page,
// character positions counted from 1.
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
