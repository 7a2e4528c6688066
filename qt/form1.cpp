/*
 * Builds a window of fixed size from the layout table and turns what happens to it into calls on
 * the core's behaviour. The constructor works in a strict order: the font gives the scale, the
 * scale places the controls, the finished controls go into the assembly, and then events are
 * connected. Clicks, list choices, held signals, USB changes and closes arrive on the event loop
 * and go through Behaviour(). The flag set by SetUpdateRunning decides whether a log-out is
 * refused.
 */
#include "qt/form1.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <cmath>

#include "app/application_title.h"
#include "platform/posix/posix_signal_guard.h"
#include "qt/block_progress_bar.h"
#include "qt/eliding_combo_box.h"
#include "qt/form_accessible.h"

namespace zemt {

namespace {

// The size is in pixels, so it does not follow the screen's dots per inch. The height this font
// really gets then sets the scale of the whole layout.
QFont WindowFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

}  // namespace

// Handles the events already waiting and returns without waiting for more. Clicks, closes and
// notifiers can run inside this call, so its caller must expect state to have changed when it
// returns.
void QtMessagePump::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtErrorBox::Show(const Text& caption, const Text& message) {
    QMessageBox box(QMessageBox::Critical, ToDisplay(caption), ToDisplay(message), QMessageBox::Ok, parent_);
    box.exec();
}

// Each case only creates and tunes its widget; name, focus and place are set after the switch for
// every kind. That part uses the pointer unchecked, so a new kind needs a case here.
QWidget* Form1::MakeControl(const ControlLayout& layout) {
    const QString caption = ToDisplay(FormLayout::CaptionOf(static_cast<FormLayout::Id>(layout.id)));
    QWidget* widget = nullptr;
    switch (layout.kind) {
        case ControlKind::Button: {
            auto* button = new QPushButton(caption, this);
            button->setAutoDefault(false);
            button->setDefault(false);
            widget = button;
            break;
        }
        case ControlKind::RichEdit: {
            widget = new RawLogLines(RawLogView::kViewLineCount, this);
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(caption, this);
            edit->setReadOnly(true);  // outside the visible area: nothing typed unseen may change it
            widget = edit;
            break;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(caption, this);
            QFont bold = font();
            bold.setBold(true);
            label->setFont(bold);
            widget = label;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new BlockProgressBar(this);
            bar->setRange(kBarMinimum, kBarMaximum);
            bar->setValue(0);
            bar->setTextVisible(false);
            widget = bar;
            break;
        }
        case ControlKind::Memo: {
            auto* memo = new QPlainTextEdit(this);
            memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setTabChangesFocus(true);
            memo->setUndoRedoEnabled(false);
            memo->setMaximumBlockCount(FormLayout::kStatusLineCount);  // each line is a block with its layout
            widget = memo;
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = new ElidingComboBox(this);
            combo->setEditable(false);
            combo->setMaxVisibleItems(FormLayout::kComboRows);
            widget = combo;
            break;
        }
    }
    const QString name = QString::fromLatin1(layout.name.data(), static_cast<int>(layout.name.size()));
    widget->setObjectName(name);
    widget->setAccessibleName(ToDisplay(FormLayout::AccessibleName(static_cast<FormLayout::Id>(layout.id))));
    widget->setFocusPolicy(layout.tabStop ? Qt::StrongFocus : Qt::NoFocus);
    widget->setGeometry(FormLayout::Scaled(layout.left, scale_), FormLayout::Scaled(layout.top, scale_),
                        FormLayout::Scaled(layout.width, scale_), FormLayout::Scaled(layout.height, scale_));
    // This replaces the scaled width and height set above but keeps the position, so it must
    // follow setGeometry.
    if (layout.kind == ControlKind::Label) widget->adjustSize();  // labels size themselves to their text
    return widget;
}

Form1::Form1(std::optional<Text> openedPath)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    InstallFormAccessibility();
    setObjectName(QString::fromLatin1(FormLayout::kName.data()));
    setWindowTitle(ToDisplay(FormCaption()));
    setFont(WindowFont());
    scale_ = FormLayout::Scale(QFontMetrics(font()).height());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    // Ids count from 1, so id 1 sits in slot 0, and Control() subtracts the same 1. The ids must
    // run without gaps up to the table's size, or a slot lies outside the array.
    for (const ControlLayout& layout : FormLayout::kControls)
        controls_[static_cast<size_t>(layout.id) - 1] = MakeControl(layout);
    // The modulo closes the ring: with three controls the pairs are 0-1, 1-2 and 2-0.
    for (size_t k = 0; k < FormLayout::kTabOrder.size(); ++k)
        setTabOrder(Control<QWidget>(FormLayout::kTabOrder[k]),
                    Control<QWidget>(FormLayout::kTabOrder[(k + 1) % FormLayout::kTabOrder.size()]));
    Control<QWidget>(FormLayout::kTabOrder.front())->setFocus();

    // A fixed dialog: no resizing, and nothing beyond the client area can be scrolled into view.
    setFixedSize(FormLayout::Scaled(FormLayout::kClientWidth, scale_),
                 FormLayout::Scaled(FormLayout::kClientHeight, scale_));
    move(FormLayout::kLeft, FormLayout::kTop);

    const Text title = ApplicationTitle(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    // The assembly finds its controls through Control(), so they must all exist by now. parts_ is
    // the last member declared and therefore destroyed first, while the pump, error box, wait and
    // dock handed to it still exist.
    parts_ = std::make_unique<FormAssembly<QtKit>>([this](FormLayout::Id id) { return FoundWidget{Control(id)}; },
                                                   FormFrontEnd{.pump = platformPump_,
                                                                .errorBox = errorBox_,
                                                                .window = *this,
                                                                .applicationTitle = title,
                                                                .openedPath = std::move(openedPath),
                                                                .indicator = dock_,
                                                                .wait = platformWait_});

    // A hang-up, SIGTERM or Ctrl+C during an update is taken like a close.
    if (const int fd = PosixSignalGuard::Install(); fd >= 0) {
        heldSignals_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(heldSignals_, &QSocketNotifier::activated, this, [this] {
            if (PosixSignalGuard::TakeHeldSignal()) {
                // Told first, because close() runs closeEvent, and so CloseQuery, before it
                // returns.
                Behaviour().EndRequested();
                close();
            }
        });
    }

    // A USB device came or went: libusb's hot-plug events, on its own
    // descriptors, handled on the window's event loop.
    for (const intptr_t handle : parts_->Bus().EventHandles()) {
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            // A readable descriptor alone is not taken as a device change; TakeChange() decides
            // whether the behaviour is told.
            if (parts_->Bus().TakeChange()) Behaviour().OnProgrammerChange();
        });
    }

    connect(Control<QPushButton>(FormLayout::kButton1), &QPushButton::clicked, this,
            [this] { Behaviour().OnButton1Click(); });
    // activated fires for a user's choice, even of the entry already selected, and not when code
    // sets the index.
    connect(Control<QComboBox>(FormLayout::kComboBox1), &QComboBox::activated, this,
            [this] { Behaviour().OnComboBox1Change(); });

    // A log-out that the session's manager asks for during an update is
    // refused, as a close is; the manager then asks the user again later.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (updateRunning_ && manager.allowsInteraction()) manager.cancel();
    });

    // Comes last, so that whatever it starts finds the controls, the parts and the connections in
    // place.
    Behaviour().OnCreate();
}

// The log-out handler reads this flag and the signal guard gets the same value, so each start
// needs its matching end, or log-outs stay refused.
void Form1::SetUpdateRunning(bool running) {
    updateRunning_ = running;
    PosixSignalGuard::SetUpdateRunning(running);
}

// The taskbar or dock marks the window until it comes to the front.
void Form1::RequestAttention() { QApplication::alert(this, 0); }

// The title bar's button, the core's Close() and a held signal all end up here; an ignored event
// leaves the window open.
void Form1::closeEvent(QCloseEvent* event) {
    if (Behaviour().CloseQuery())
        event->accept();
    else
        event->ignore();
}

}  // namespace zemt
