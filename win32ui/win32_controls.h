#pragma once
// Win32 controls behind the core's control interfaces. Texts go to and from
// the controls as ANSI bytes, the system's own 8-bit code page.
#include <windows.h>

#include "app/form_parts.h"

namespace zemt {

Text WindowText(HWND window);

class Win32LineField : public LineField {
public:
    explicit Win32LineField(HWND edit) : edit_(edit), text_(WindowText(edit)) {}
    Text GetText() const override { return text_; }
    void SetText(const Text& text) override;

private:
    HWND edit_;
    Text text_;
};

class Win32StatusLog : public StatusLog {
public:
    explicit Win32StatusLog(HWND memo) : memo_(memo) {}
    void AppendLine(const Text& line) override;

private:
    HWND memo_;
};

class Win32ProgressBar : public ProgressBar {
public:
    explicit Win32ProgressBar(HWND bar) : bar_(bar) {}
    int Position() const override;
    void SetPosition(int position) override;
    void SetFailed(bool failed) override;

private:
    HWND bar_;
};

class Win32PushButton : public PushButton {
public:
    explicit Win32PushButton(HWND button) : button_(button) {}
    void SetEnabled(bool enabled) override { EnableWindow(button_, enabled ? TRUE : FALSE); }
    bool HasFocus() const override { return GetFocus() == button_; }
    void GiveFocusToWindow() override { SetFocus(GetParent(button_)); }
    // A focus that went nowhere meanwhile counts as the window's.
    bool WindowHoldsFocus() const override {
        const HWND focus = GetFocus();
        return focus == GetParent(button_) || focus == nullptr;
    }
    void TakeFocus() override { SetFocus(button_); }

private:
    HWND button_;
};

class Win32FirmwareList : public FirmwareList {
public:
    explicit Win32FirmwareList(HWND combo) : combo_(combo) {}

protected:
    void AddItem(const Text& entry) override;
    int CurrentIndex() const override { return static_cast<int>(SendMessageA(combo_, CB_GETCURSEL, 0, 0)); }
    void SetCurrentIndex(int index) override { SendMessageA(combo_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

private:
    HWND combo_;
};

// Appends output at the end of the rich edit in green regular type.
class Win32RawLogView : public RawLogView {
public:
    explicit Win32RawLogView(HWND richEdit);
    void ShowAppended(const Text& text) override;

private:
    HWND richEdit_;
};

}  // namespace zemt
