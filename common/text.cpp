/*
 * Text helpers that accept awkward input without failing: a substring counted from 1, a conversion
 * to valid UTF-8 for display, and a list splitter. DisplayText checks each position with
 * Utf8SequenceLength, then copies a valid sequence whole or converts a single byte as Latin-1.
 */
#include "common/text.h"

namespace zemt {

Text Copy(const Text& s, long p, long n) {
    if (p < 1) p = 1;
    const long size = static_cast<long>(s.size());
    if (s.empty() || p > size || n <= 0) return Text();
    // Copy("abcde", 4, 9) has 5 - 4 + 1 = 2 characters available and gives "de".
    const long available = size - p + 1;
    return s.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n < available ? n : available));
}

namespace {

// Length of the valid UTF-8 sequence that starts at s[i], or 0 if none does.
size_t Utf8SequenceLength(const Text& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    // Narrowed below for E0 and F0 to refuse overlong forms, and for F4 to stop at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else
        return 0;
    // Must come before the reads below, which would otherwise run past the end.
    if (i + length > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

// Holds for c from 0x80 up, such as 0xE9, which becomes C3 A9; lower bytes count as valid
// sequences and do not come here.
void AppendLatin1(std::string& out, unsigned char c) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

std::string DisplayText(const Text& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            AppendLatin1(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out;
}

// Empty items are kept: "a;;b" split at ';' gives three, and an empty list gives one empty item.
std::vector<Text> SplitList(const Text& list, char separator) {
    std::vector<Text> items;
    for (size_t start = 0;;) {
        const size_t end = list.find(separator, start);
        items.push_back(list.substr(start, end == Text::npos ? Text::npos : end - start));
        if (end == Text::npos) return items;
        start = end + 1;
    }
}

}  // namespace zemt
