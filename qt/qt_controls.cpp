#include "qt/qt_controls.h"

#include <QScrollBar>
#include <QTextCursor>

namespace zemt {

QString ToDisplay(const Text& bytes) { return QString::fromStdString(DisplayText(bytes)); }

void QtLineField::SetText(const Text& text) {
    text_ = text;
    edit_->setText(ToDisplay(text));
}

void QtStatusLog::AppendLine(const Text& line) {
    memo_->appendPlainText(ToDisplay(line));
    // The log has no scroll bar: keep its newest line in view.
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void QtRawLogView::ShowAppended(const Text& text) {
    QTextCharFormat green;
    green.setForeground(QColor(0, 128, 0));
    green.setFontWeight(QFont::Normal);
    green.setFontItalic(false);
    green.setFontUnderline(false);
    green.setFontStrikeOut(false);
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToDisplay(text), green);
}

}  // namespace zemt
