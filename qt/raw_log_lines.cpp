/*
 * Cuts arriving text into a bounded queue of lines and paints from the one that the scroll bar
 * points at: the bar's value is the index of the top row. Append touches neither the bar nor the
 * screen, so Refresh must follow it to fit the range and ask for a repaint.
 */
#include "qt/raw_log_lines.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "qt/qt_controls.h"

namespace zemt {

RawLogLines::RawLogLines(size_t mostLines, QWidget* parent) : QAbstractScrollArea(parent), mostLines_(mostLines) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // lines are never wrapped: a long one is cut at the edge
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void RawLogLines::Append(const Text& text) {
    // "ab\ncd" finishes the open line with "ab" and leaves "cd" open; a text that ends in a break
    // leaves an empty open line.
    for (size_t start = 0;;) {
        const size_t lineBreak = text.find('\n', start);
        lines_.back().append(text, start, lineBreak == Text::npos ? Text::npos : lineBreak - start);
        if (lineBreak == Text::npos) break;
        lines_.emplace_back();
        start = lineBreak + 1;
    }
    while (lines_.size() > mostLines_ + 1) lines_.pop_front();
}

int RawLogLines::RowsInView() const {
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
}

void RawLogLines::Refresh() {
    QScrollBar* bar = verticalScrollBar();
    // Read before setRange moves the maximum, or a view at the end would pass for one scrolled
    // back.
    const bool followingTheEnd = bar->value() == bar->maximum();
    const int rows = RowsInView();
    // 250 lines with 20 rows in view give a range of 0 to 230.
    bar->setRange(0, std::max(0, static_cast<int>(lines_.size()) - rows));
    bar->setPageStep(rows);
    if (followingTheEnd) bar->setValue(bar->maximum());
    viewport()->update();
}

QString RawLogLines::PlainText() const {
    Text joined;
    for (size_t k = 0; k < lines_.size(); ++k) joined += (k > 0 ? "\n" : "") + lines_[k];
    return ToDisplay(joined);
}

void RawLogLines::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics = fontMetrics();
    const int margin = metrics.averageCharWidth() / 2;
    int baseline = metrics.ascent();
    // The test is on the row's top, so a row cut by the lower edge is still drawn.
    for (size_t k = static_cast<size_t>(verticalScrollBar()->value());
         k < lines_.size() && baseline - metrics.ascent() < viewport()->height(); ++k) {
        painter.drawText(margin, baseline, ToDisplay(lines_[k]));
        baseline += metrics.lineSpacing();
    }
}

void RawLogLines::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Refresh();
}

}  // namespace zemt
