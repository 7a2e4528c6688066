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
        palette.setColor(QPalette::Highlight,
                         QColor(FormLayout::kFailedBar.red, FormLayout::kFailedBar.green, FormLayout::kFailedBar.blue));
    else
        palette.setColor(QPalette::Highlight, QApplication::palette(bar_).color(QPalette::Highlight));
    bar_->setPalette(palette);
}

QtRawLogView::QtRawLogView(RawLogLines* lines) : lines_(lines) {
    QPalette green = lines_->palette();
    constexpr Colour colour = FormLayout::kRawLogText;
    green.setColor(QPalette::Text, QColor(colour.red, colour.green, colour.blue));
    lines_->setPalette(green);
    QFont regular = lines_->font();
    regular.setBold(false);
    regular.setItalic(false);
    regular.setUnderline(false);
    regular.setStrikeOut(false);
    lines_->setFont(regular);
}

void QtRawLogView::ShowAppended(const Text& text) {
    lines_->Append(text);
    pending_ = true;
    // A hidden view is brought up to date when the run ends.
    if (!lines_->isVisible()) return;
    if (!sinceShown_.isValid() || sinceShown_.elapsed() >= FormLayout::kRawLogRefreshMilliseconds) ShowPending();
}

void QtRawLogView::ShowPending() {
    if (!pending_) return;
    lines_->Refresh();
    pending_ = false;
    sinceShown_.restart();
}

}  // namespace zemt
