#pragma once
// A progress bar drawn in blocks, as the classic Windows bar, whatever the
// widget style draws on its own.
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionFrame>

namespace zemt {

class BlockProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        const QRect inside = rect().adjusted(3, 3, -3, -3);
        const int span = maximum() - minimum();
        if (span <= 0 || inside.width() <= 0) return;
        const int filled = inside.width() * (value() - minimum()) / span;
        const int blockWidth = qMax(4, inside.height() * 2 / 3), gap = 2;
        for (int x = 0; x < filled; x += blockWidth + gap)
            painter.fillRect(inside.x() + x, inside.y(), qMin(blockWidth, filled - x), inside.height(),
                             palette().color(QPalette::Highlight));
    }
};

}  // namespace zemt
