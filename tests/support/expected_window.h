#pragma once
// The window as designed, written out apart from the program's own layout so
// that a wrong figure there fails: the client area, and each control's place
// and size for 13-pixel text (96 DPI on Windows), whether it lies inside the
// client area, and whether Tab reaches it.
#include <string_view>

namespace zemt::testing {

constexpr int kExpectedClientWidth = 437, kExpectedClientHeight = 245;

struct ExpectedControl {
    std::string_view name;
    int left, top, width, height;
    bool visible;
    bool tabStop;
};

inline constexpr ExpectedControl kExpectedControls[] = {
    {"Button1", 280, 24, 145, 23, true, true},       {"RichEdit1", 24, 392, 401, 65, false, false},
    {"Edit1", 632, 112, 121, 21, false, false},      {"Edit2", 296, 328, 121, 21, false, false},
    {"Edit3", 16, 328, 217, 21, false, false},       {"Edit4", 24, 272, 409, 21, false, false},
    {"ProgressBar1", 16, 208, 409, 25, true, false}, {"Memo1", 16, 64, 409, 121, true, true},
    {"ComboBox1", 128, 25, 137, 21, true, true},     {"Edit5", 24, 352, 121, 21, false, false},
};

}  // namespace zemt::testing
