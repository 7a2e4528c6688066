// Draws the updater's icon at any size: a chip with its pins on a rounded
// square, and an arrow that brings the firmware down into it. Each pixel is
// sampled 8 x 8 times, so edges are smooth at 16 pixels as at 256.
//   draw_icon ico FILE          a Windows icon with the 16, 32, 48 and 256 pixel images
//   draw_icon png SIZE FILE     one PNG image, for the Linux desktop
// Plain C++ with no library: the PNG is written with uncompressed deflate blocks.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Colour {
    double r, g, b;
};
constexpr Colour kBackground{0.07, 0.40, 0.45};  // teal
constexpr Colour kChip{0.13, 0.13, 0.15};
constexpr Colour kPin{0.80, 0.80, 0.78};
constexpr Colour kArrow{1.00, 0.62, 0.10};  // orange
constexpr Colour kMark{0.93, 0.93, 0.93};

// Shapes on the unit square, y downwards.
bool InRoundedBox(double x, double y, double left, double top, double right, double bottom, double radius) {
    if (x < left || x > right || y < top || y > bottom) return false;
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// Four pins below the chip and three on each side; the arrow stands above it.
bool InPins(double x, double y) {
    for (int k = 0; k < 4; ++k)
        if (std::fabs(x - (0.335 + k * 0.11)) < 0.028 && y > 0.85 && y < 0.93) return true;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(y - (0.57 + k * 0.11)) < 0.028 && ((x > 0.19 && x < 0.27) || (x > 0.73 && x < 0.81))) return true;
    return false;
}

// The arrow: a shaft from the top and a head that points into the chip.
bool InArrow(double x, double y) {
    if (std::fabs(x - 0.5) < 0.065 && y > 0.08 && y < 0.34) return true;
    const double headTop = 0.28, headBottom = 0.46;
    if (y < headTop || y > headBottom) return false;
    const double halfWidth = 0.17 * (headBottom - y) / (headBottom - headTop);
    return std::fabs(x - 0.5) < halfWidth;
}

// What covers a point, front to back; alpha 0 outside the rounded square.
bool Sample(double x, double y, Colour& colour) {
    if (!InRoundedBox(x, y, 0.02, 0.02, 0.98, 0.98, 0.18)) return false;
    colour = kBackground;
    if (InPins(x, y)) colour = kPin;
    if (InRoundedBox(x, y, 0.26, 0.49, 0.74, 0.87, 0.04)) colour = kChip;
    if (InRoundedBox(x, y, 0.31, 0.54, 0.37, 0.60, 0.03)) colour = kMark;  // the chip's pin-1 dot
    if (InArrow(x, y)) colour = kArrow;
    return true;
}

// RGBA rows, top row first.
std::vector<uint8_t> Draw(int size) {
    constexpr int kSamples = 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    Colour c{};
                    if (!Sample((px + (sx + 0.5) / kSamples) / size, (py + (sy + 0.5) / kSamples) / size, c)) continue;
                    r += c.r, g += c.g, b += c.b, covered += 1;
                }
            uint8_t* out = &pixels[(static_cast<size_t>(py) * size + px) * 4];
            const double alpha = covered / (kSamples * kSamples);
            const auto level = [&](double sum) {
                return static_cast<uint8_t>(covered > 0 ? std::lround(255 * sum / covered) : 0);
            };
            out[0] = level(r), out[1] = level(g), out[2] = level(b);
            out[3] = static_cast<uint8_t>(std::lround(255 * alpha));
        }
    return pixels;
}

void Put16(std::string& out, unsigned value) { out += char(value & 0xFF), out += char((value >> 8) & 0xFF); }
void Put32(std::string& out, uint32_t value) { Put16(out, value & 0xFFFF), Put16(out, value >> 16); }
void Put32BigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

// An icon image as Windows keeps it: a 32-bit DIB, bottom row first, with
// its height doubled for the (unused, all clear) AND mask behind it.
std::string IconImage(int size) {
    const std::vector<uint8_t> pixels = Draw(size);
    std::string dib;
    Put32(dib, 40), Put32(dib, size), Put32(dib, size * 2), Put16(dib, 1), Put16(dib, 32);
    for (int k = 0; k < 6; ++k) Put32(dib, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            dib += char(p[2]), dib += char(p[1]), dib += char(p[0]), dib += char(p[3]);  // BGRA
        }
    const size_t maskRow = ((size + 31) / 32) * 4;
    dib.append(maskRow * size, '\0');
    return dib;
}

std::string Icon() {
    constexpr std::array<int, 4> kSizes{16, 32, 48, 256};
    std::vector<std::string> images;
    for (int size : kSizes) images.push_back(IconImage(size));
    std::string out;
    Put16(out, 0), Put16(out, 1), Put16(out, kSizes.size());
    uint32_t offset = 6 + 16 * kSizes.size();
    for (size_t k = 0; k < kSizes.size(); ++k) {
        out += char(kSizes[k] == 256 ? 0 : kSizes[k]), out += char(kSizes[k] == 256 ? 0 : kSizes[k]);  // 0 means 256
        out += '\0', out += '\0';
        Put16(out, 1), Put16(out, 32), Put32(out, images[k].size()), Put32(out, offset);
        offset += images[k].size();
    }
    for (const auto& image : images) out += image;
    return out;
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Chunk(const char* type, const std::string& data) {
    std::string out;
    Put32BigEndian(out, data.size());
    const std::string typed = type + data;
    out += typed;
    Put32BigEndian(out, Crc32(typed));
    return out;
}

// zlib data of stored deflate blocks: no compression, and no library.
std::string Stored(const std::string& raw) {
    std::string out = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (const unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        out += char(at + length >= raw.size() ? 1 : 0);
        Put16(out, length), Put16(out, ~length & 0xFFFF);
        out.append(raw, at, length);
        if (raw.empty()) break;
    }
    Put32BigEndian(out, (b << 16) | a);
    return out;
}

std::string Png(int size) {
    const std::vector<uint8_t> pixels = Draw(size);
    std::string raw;
    for (int y = 0; y < size; ++y) {
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(&pixels[static_cast<size_t>(y) * size * 4]),
                   static_cast<size_t>(size) * 4);
    }
    std::string header;
    Put32BigEndian(header, size), Put32BigEndian(header, size);
    header += "\x08\x06";    // 8 bits, RGBA
    header.append(3, '\0');  // deflate, adaptive filters, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", Stored(raw)) + Chunk("IEND", "");
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string what = argc > 1 ? argv[1] : "";
    std::string bytes;
    const char* path = nullptr;
    if (what == "ico" && argc == 3) {
        bytes = Icon(), path = argv[2];
    } else if (what == "png" && argc == 4 && std::atoi(argv[2]) > 0) {
        bytes = Png(std::atoi(argv[2])), path = argv[3];
    } else {
        std::fprintf(stderr, "usage: draw_icon ico FILE | draw_icon png SIZE FILE\n");
        return 2;
    }
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return out ? 0 : 1;
}
