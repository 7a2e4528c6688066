#pragma once
// The main window as designed: its place, size and caption, and each of its
// twelve controls with name, kind, caption and geometry, in declaration
// order. Both front ends build the window by walking this description.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "common/text.h"
#include "words/catalogue.h"

namespace zemt {

enum class ControlKind { Button, RichEdit, Edit, Label, ProgressBar, Memo, ComboBox };

struct ControlLayout {
    int id;  // the control's number in the window (Win32 control ID), 1 up
    std::string_view name;
    ControlKind kind;
    std::string_view caption;  // initial text of a hidden control; CaptionOf gives what any control shows
    int left, top, width, height;
    bool tabStop;  // in the tab order, and so takes the focus
};

struct Colour {
    unsigned char red, green, blue;
};

struct FormLayout {
    static constexpr std::string_view kName = "Form1";
    static constexpr Colour kFailedBar{204, 0, 0};          // the progress bar after "Faild!"
    static constexpr Colour kRawLogText{0, 128, 0};         // the raw log's green, in regular type
    static constexpr int kRawLogRefreshMilliseconds = 100;  // a view that gathers output shows it this often
    // The status log shows its newest lines: each line shown has a layout of
    // its own, and a full view costs more the more lines it holds. 100 lines
    // are about the last 20 runs, as many as the support log keeps in full.
    static constexpr int kStatusLineCount = 100;
    static constexpr int kLeft = 335, kTop = 220;  // outer top-left corner on the screen
    static constexpr int kClientWidth = 437, kClientHeight = 245;
    static constexpr int kDesignTextHeight = 13;  // geometry is given for this text height
    static constexpr int kComboRows = 8;          // entries the opened list shows

    enum Id {
        kButton1 = 1,
        kRichEdit1,
        kEdit1,
        kLabel1,
        kEdit2,
        kEdit3,
        kEdit4,
        kProgressBar1,
        kLabel2,
        kMemo1,
        kComboBox1,
        kEdit5
    };

    static constexpr std::array<ControlLayout, 12> kControls{{
        {kButton1, "Button1", ControlKind::Button, "", 280, 24, 145, 23, true},
        {kRichEdit1, "RichEdit1", ControlKind::RichEdit, "", 24, 392, 401, 65, false},
        {kEdit1, "Edit1", ControlKind::Edit, "Edit1", 632, 112, 121, 21, false},
        {kLabel1, "Label1", ControlKind::Label, "", 16, 48, 26, 13, false},
        {kEdit2, "Edit2", ControlKind::Edit, "Edit2", 296, 328, 121, 21, false},
        {kEdit3, "Edit3", ControlKind::Edit, "Edit3", 16, 328, 217, 21, false},
        {kEdit4, "Edit4", ControlKind::Edit, "Edit4", 24, 272, 409, 21, false},
        {kProgressBar1, "ProgressBar1", ControlKind::ProgressBar, "", 16, 208, 409, 25, false},
        {kLabel2, "Label2", ControlKind::Label, "", 16, 192, 54, 13, false},
        {kMemo1, "Memo1", ControlKind::Memo, "", 16, 64, 409, 121, true},
        {kComboBox1, "ComboBox1", ControlKind::ComboBox, "", 128, 25, 137, 21, true},
        {kEdit5, "Edit5", ControlKind::Edit, "Edit5", 24, 352, 121, 21, false},
    }};
    static constexpr const ControlLayout& Layout(Id id) { return kControls[static_cast<size_t>(id) - 1]; }

    // Controls outside the client area are never seen; a screen reader
    // should not meet them either.
    static constexpr bool IsOutsideClientArea(const ControlLayout& c) {
        return c.left + c.width > kClientWidth || c.top + c.height > kClientHeight;
    }

    // The text a control shows, in the language in use: the button's and
    // the labels' from the catalogue, the hidden fields' as designed.
    static Text CaptionOf(Id id) {
        switch (id) {
            case kButton1: return Say(Message::UpdateButton);
            case kLabel1: return Say(Message::LogLabel);
            case kLabel2: return Say(Message::ProgressLabel);
            default: return Text(Layout(id).caption);
        }
    }

    // What a screen reader says for a control: what a person reads there.
    // The button and the labels say their own text; the log and the bar
    // take their labels' words; the list says what it lists.
    static Text AccessibleName(Id id) {
        switch (id) {
            case kMemo1: return WithoutColon(CaptionOf(kLabel1));
            case kProgressBar1: return WithoutColon(CaptionOf(kLabel2));
            case kComboBox1: return Say(Message::FirmwareListName);
            default: return CaptionOf(id);
        }
    }

    // Tab visits the visible controls only: the hidden ones take no focus.
    static constexpr std::array<Id, 3> kTabOrder{kButton1, kMemo1, kComboBox1};

    // Every design position and size is scaled by the actual text height over the design's.
    static int Scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }
    static double Scale(int actualTextHeight) { return actualTextHeight / static_cast<double>(kDesignTextHeight); }

    // The opened firmware list shows every entry whole where the screen
    // allows: as wide as its widest entry with the margins, never narrower
    // than the closed field, never wider than the screen's work area.
    static constexpr int OpenedListWidth(int closedWidth, int widestEntry, int margins, int screenWidth) {
        return std::min(std::max(closedWidth, widestEntry + margins), screenWidth);
    }

private:
    static Text WithoutColon(const Text& text) { return text.ends_with(':') ? text.substr(0, text.size() - 1) : text; }

public:
    // On Windows the design is for 96 dots per inch and an 8-point font, and
    // scales, font included, by the window's DPI over 96: a substituted font
    // of another height leaves the layout as designed.
    static constexpr int kDesignDpi = 96;
    static constexpr int kDesignFontPoints = 8;
    static double ScaleForDpi(int dpi) { return dpi / static_cast<double>(kDesignDpi); }
    // The font's height in pixels, negative: the character height, as Windows asks for it.
    static int FontHeightForDpi(int dpi) { return -static_cast<int>(std::lround(kDesignFontPoints * dpi / 72.0)); }
};

// Layout(id) and the front ends find a control at its number less one.
static_assert([] {
    for (size_t k = 0; k < FormLayout::kControls.size(); ++k)
        if (FormLayout::kControls[k].id != static_cast<int>(k + 1)) return false;
    return true;
}());

}  // namespace zemt
