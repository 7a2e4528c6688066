#include "qt/qt_controls.h"

#include <QApplication>
#include <QScrollBar>

#include "app/form_layout.h"

namespace zemt {

QString ToDisplay(const Text& bytes) { return QString::fromStdString(DisplayText(bytes)); }

void QtLineField::SetText(const Text& text) {
    if (text == text_) return;  // the same text again would only repaint it, every silent cycle
    text_ = text;
    edit_->setText(ToDisplay(text));
}

void QtStatusLog::AppendLine(const Text& line) {
    memo_->appendPlainText(ToDisplay(line));
    // The log has no scroll bar: keep its newest line in view.
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void QtProgressBar::SetFailed(bool failed) {
    QPalette palette = bar_->palette();
    if (failed)
        palette.setColor(QPalette::Highlight, QColor(FormLayout::kFailedBar.red, FormLayout::kFailedBar.green,
                                                      FormLayout::kFailedBar.blue));
    else
        palette.setColor(QPalette::Highlight, QApplication::palette(bar_).color(QPalette::Highlight));
    bar_->setPalette(palette);
}

QtRawLogView::QtRawLogView(QPlainTextEdit* edit) : edit_(edit) {
    edit_->setUndoRedoEnabled(false);  // appended output is never undone
    QPalette green = edit_->palette();
    constexpr Colour colour = FormLayout::kRawLogText;
    green.setColor(QPalette::Text, QColor(colour.red, colour.green, colour.blue));
    edit_->setPalette(green);
    QFont regular = edit_->font();
    regular.setBold(false);
    regular.setItalic(false);
    regular.setUnderline(false);
    regular.setStrikeOut(false);
    edit_->setFont(regular);
}

void QtRawLogView::ShowAppended(const Text& text) {
    for (size_t start = 0;;) {
        const size_t lineBreak = text.find('\n', start);
        lines_.back().append(text, start, lineBreak == Text::npos ? Text::npos : lineBreak - start);
        if (lineBreak == Text::npos) break;
        lines_.emplace_back();
        start = lineBreak + 1;
    }
    while (lines_.size() > kViewLineCount + 1) lines_.pop_front();
    pending_ = true;
    // A hidden view is brought up to date when the run ends: laying out text
    // that nobody can see would cost the window a turn for every chunk.
    if (!edit_->isVisible()) return;
    if (!sinceShown_.isValid() || sinceShown_.elapsed() >= FormLayout::kRawLogRefreshMilliseconds) ShowPending();
}

void QtRawLogView::ShowPending() {
    if (!pending_) return;
    Text shown;
    for (size_t k = 0; k < lines_.size(); ++k) shown += (k > 0 ? "\n" : "") + lines_[k];
    edit_->setPlainText(ToDisplay(shown));
    pending_ = false;
    sinceShown_.restart();
}

}  // namespace zemt
