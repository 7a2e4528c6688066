#pragma once
// The firmware list: closed, it keeps its design width and shows an entry
// too long for it with its middle left out, so the version at its end stays
// in view, and the whole entry as its tooltip; opened, it is as wide as its
// longest entry, up to the screen's width. The entries themselves stay
// whole, so a screen reader hears them whole.
#include <QComboBox>

namespace zemt {

class ElidingComboBox : public QComboBox {
public:
    explicit ElidingComboBox(QWidget* parent);
    // What the closed list shows of the selected entry.
    QString DisplayedText() const;
    // The width the opened list takes.
    int OpenedListWidth() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;
};

}  // namespace zemt
