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

void QtFirmwareList::Append(const Text& entry, const Text& fileName) {
    entries_.emplace_back(entry, fileName);
    combo_->addItem(ToDisplay(entry));
}

void QtFirmwareList::SetSelectedIndex(int index) {
    combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
}

const std::pair<Text, Text>* QtFirmwareList::Selected() const {
    const int index = combo_->currentIndex();
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

Text QtFirmwareList::SelectedText() const {
    const auto* selected = Selected();
    return selected ? selected->first : Text();
}

Text QtFirmwareList::SelectedFileName() const {
    const auto* selected = Selected();
    return selected ? selected->second : Text();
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
