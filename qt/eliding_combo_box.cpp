/*
 * Fits the selected entry to the style's edit field whenever the closed box is painted, and sizes
 * the popup just before it opens. TextRect gives the room, DisplayedText cuts the text to it, and
 * paintEvent hands the result to the style in place of the real text. The items are left alone, so
 * currentText still returns the whole entry.
 */
#include "qt/eliding_combo_box.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "app/form_layout.h"
#include "common/middle_elision.h"

namespace zemt {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

}  // namespace

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
    // This signal also fires when the program sets the index, so the tooltip follows both kinds of
    // change.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
}

QRect ElidingComboBox::TextRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString ElidingComboBox::DisplayedText() const {
    const int room = TextRect().width();
    const QFontMetrics metrics = fontMetrics();
    const MiddleElision elided = ElideMiddle(
        currentText().toStdString(),
        [&](const Text& head, const Text& tail, bool cut) {
            // Composed exactly as the returned string is, ellipsis included, so the width tested
            // is the width drawn.
            const QString shown =
                QString::fromStdString(head) + (cut ? kEllipsis : QString()) + QString::fromStdString(tail);
            return metrics.horizontalAdvance(shown) <= room;
        },
        true);
    return QString::fromStdString(elided.head) + (elided.cut ? kEllipsis : QString()) +
           QString::fromStdString(elided.tail);
}

int ElidingComboBox::OpenedListWidth() const {
    const QFontMetrics metrics = view()->fontMetrics();
    int widest = 0;
    // Measured in the popup's font, which a style may set apart from the box's own.
    for (int k = 0; k < count(); ++k) widest = qMax(widest, metrics.horizontalAdvance(itemText(k)));
    // The item's margins, the list's frame and a scroll bar beside the text.
    const int margins = 4 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) +
                        2 * view()->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
                        metrics.averageCharWidth();
    // Without a screen the wanted width stands in for the limit: a widest entry of 300 with
    // margins of 40 passes 340.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : widest + margins;
    return FormLayout::OpenedListWidth(width(), widest, margins, screenWidth);
}

void ElidingComboBox::showPopup() {
    // Worked out again at each opening, so entries added since the last one count; it must precede
    // the base call, which lays out the popup.
    view()->setMinimumWidth(OpenedListWidth());
    QComboBox::showPopup();
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Replaced only in this local option, after the frame is drawn and before the label is.
    option.currentText = DisplayedText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace zemt
