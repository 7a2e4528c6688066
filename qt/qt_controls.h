#pragma once
// Qt widgets behind the core's control interfaces.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "app/form_parts.h"
#include "qt/raw_log_lines.h"

namespace zemt {

QString ToDisplay(const Text& bytes);

// Holds the exact bytes and shows them readably; the field takes no keystrokes.
class QtLineField : public LineField {
public:
    explicit QtLineField(QLineEdit* edit) : edit_(edit), text_(edit->text().toStdString()) {}
    Text GetText() const override { return text_; }
    void SetText(const Text& text) override;

private:
    QLineEdit* edit_;
    Text text_;
};

class QtStatusLog : public StatusLog {
public:
    explicit QtStatusLog(QPlainTextEdit* memo) : memo_(memo) {}
    void AppendLine(const Text& line) override;

private:
    QPlainTextEdit* memo_;
};

class QtProgressBar : public ProgressBar {
public:
    explicit QtProgressBar(QProgressBar* bar) : bar_(bar) {}
    int Position() const override { return bar_->value(); }
    void SetPosition(int position) override { bar_->setValue(position); }
    void SetFailed(bool failed) override;

private:
    QProgressBar* bar_;
};

class QtPushButton : public PushButton {
public:
    explicit QtPushButton(QPushButton* button) : button_(button) {}
    void SetEnabled(bool enabled) override { button_->setEnabled(enabled); }
    // The window's focus widget, which is kept while the window is inactive.
    bool HasFocus() const override { return button_->window()->focusWidget() == button_; }
    void GiveFocusToWindow() override { button_->window()->setFocus(Qt::OtherFocusReason); }
    bool WindowHoldsFocus() const override { return button_->window()->focusWidget() == button_->window(); }
    void TakeFocus() override { button_->setFocus(Qt::OtherFocusReason); }

private:
    QPushButton* button_;
};

class QtFirmwareList : public FirmwareList {
public:
    explicit QtFirmwareList(QComboBox* combo) : combo_(combo) {}

protected:
    void AddItem(const Text& entry) override { combo_->addItem(ToDisplay(entry)); }
    int CurrentIndex() const override { return combo_->currentIndex(); }
    void SetCurrentIndex(int index) override { combo_->setCurrentIndex(index); }

private:
    QComboBox* combo_;
};

// Shows the newest lines of the output in green regular type, and brings
// the view up to date at most every 100 ms while it can be seen.
class QtRawLogView : public RawLogView {
public:
    explicit QtRawLogView(RawLogLines* lines);
    void ShowAppended(const Text& text) override;
    void ShowPending() override;

private:
    RawLogLines* lines_;
    bool pending_ = false;
    QElapsedTimer sinceShown_;
};

}  // namespace zemt
