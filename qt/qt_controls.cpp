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

QtRawLogView::QtRawLogView(QPlainTextEdit* edit) : edit_(edit) {
    edit_->setUndoRedoEnabled(false);  // appended output is never undone
    green_.setForeground(QColor(0, 128, 0));
    green_.setFontWeight(QFont::Normal);
    green_.setFontItalic(false);
    green_.setFontUnderline(false);
    green_.setFontStrikeOut(false);
}

void QtRawLogView::ShowAppended(const Text& text) {
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToDisplay(text), green_);
}

}  // namespace zemt
