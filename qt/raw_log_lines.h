#pragma once
// A read-only view of the newest lines of the raw output, one line a row,
// never wrapped, with a vertical scroll bar. It keeps the lines as they came
// and draws only the rows in view: taking in a line costs the same whether
// the view holds ten lines or a thousand, where a text document would be
// laid out again whole each time it is set.
#include <QAbstractScrollArea>

#include <cstddef>
#include <deque>

#include "common/text.h"

namespace zemt {

class RawLogLines : public QAbstractScrollArea {
public:
    // Keeps the newest mostLines finished lines and the open one.
    explicit RawLogLines(size_t mostLines, QWidget* parent = nullptr);

    // Text with "\n" for every line break; the last line stays open for what follows.
    void Append(const Text& text);
    // Brings the scroll bar to the lines held and the newest line into view.
    void Refresh();

    size_t LineCount() const { return lines_.size(); }
    QString PlainText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int RowsInView() const;

    size_t mostLines_;
    std::deque<Text> lines_{Text()};  // the open line last
};

}  // namespace zemt
