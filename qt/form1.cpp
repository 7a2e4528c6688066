#include "qt/form1.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMessageBox>

#include <cmath>

#include "app/application_title.h"
#include "platform/posix/posix_signal_guard.h"
#include "qt/block_progress_bar.h"

namespace zemt {

namespace {

// The window's layout is given in pixels for a font 13 pixels high.
constexpr double kDesignTextHeight = 13.0;
constexpr int kLeft = 335, kTop = 220, kClientWidth = 437, kClientHeight = 245;

QFont WindowFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QLineEdit* HiddenField(QWidget* parent, const char* text) {
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    // Outside the visible area: nothing typed unseen may change it.
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

}  // namespace

void QtMessagePump::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtErrorBox::Show(const Text& caption, const Text& message) {
    QMessageBox box(QMessageBox::Critical, ToDisplay(caption), ToDisplay(message), QMessageBox::Ok,
                    parent_);
    box.exec();
}

template <typename Widget>
Widget* Form1::Place(Widget* widget, const char* name, int left, int top, int width, int height) {
    const auto scaled = [this](int value) { return static_cast<int>(std::lround(value * scale_)); };
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(QString::fromLatin1(name));
    widget->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
    return widget;
}

Form1::Form1(ChildLauncher* launcher, MessagePump* pump)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ToDisplay(kFormCaption));
    setFont(WindowFont());
    scale_ = QFontMetrics(font()).height() / kDesignTextHeight;
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    button1_ = Place(new QPushButton(QStringLiteral("Update ZEMT Riro"), this), "Button1", 280, 24, 145, 23);
    button1_->setAutoDefault(false);
    button1_->setDefault(false);

    richEdit1_ = Place(new QPlainTextEdit(this), "RichEdit1", 24, 392, 401, 65);
    richEdit1_->setReadOnly(true);
    richEdit1_->setFocusPolicy(Qt::NoFocus);
    richEdit1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    richEdit1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    edit1_ = Place(HiddenField(this, "Edit1"), "Edit1", 632, 112, 121, 21);

    QFont bold = font();
    bold.setBold(true);
    label1_ = Place(new QLabel(QStringLiteral("Log:"), this), "Label1", 16, 48, 26, 13);
    label1_->setFont(bold);
    label1_->adjustSize();

    edit2_ = Place(HiddenField(this, "Edit2"), "Edit2", 296, 328, 121, 21);
    edit3_ = Place(HiddenField(this, "Edit3"), "Edit3", 16, 328, 217, 21);
    edit4_ = Place(HiddenField(this, "Edit4"), "Edit4", 24, 272, 409, 21);

    progressBar1_ = Place(new BlockProgressBar(this), "ProgressBar1", 16, 208, 409, 25);
    progressBar1_->setRange(kBarMinimum, kBarMaximum);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    progressBar1_->setFocusPolicy(Qt::NoFocus);

    label2_ = Place(new QLabel(QStringLiteral("Progress:"), this), "Label2", 16, 192, 54, 13);
    label2_->setFont(bold);
    label2_->adjustSize();

    memo1_ = Place(new QPlainTextEdit(this), "Memo1", 16, 64, 409, 121);
    memo1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1_->setTabChangesFocus(true);

    comboBox1_ = Place(new QComboBox(this), "ComboBox1", 128, 25, 137, 21);
    comboBox1_->setEditable(false);
    comboBox1_->setMaxVisibleItems(8);

    edit5_ = Place(HiddenField(this, "Edit5"), "Edit5", 24, 352, 121, 21);

    setTabOrder(button1_, memo1_);
    setTabOrder(memo1_, comboBox1_);
    setTabOrder(comboBox1_, button1_);
    button1_->setFocus();

    // A fixed dialog: no resizing, and nothing beyond the client area can be scrolled into view.
    setFixedSize(static_cast<int>(std::lround(kClientWidth * scale_)),
                 static_cast<int>(std::lround(kClientHeight * scale_)));
    move(kLeft, kTop);

    rawLogView_ = std::make_unique<QtRawLogView>(richEdit1_);
    rawLog_.SetView(rawLogView_.get());
    button_ = std::make_unique<QtPushButton>(button1_);
    firmwareList_ = std::make_unique<QtFirmwareList>(comboBox1_);
    lineIndexField_ = std::make_unique<QtLineField>(edit2_);
    barField_ = std::make_unique<QtLineField>(edit4_);
    versionField_ = std::make_unique<QtLineField>(edit5_);
    bar_ = std::make_unique<QtProgressBar>(progressBar1_);
    statusLog_ = std::make_unique<QtStatusLog>(memo1_);

    const Text title = ApplicationTitle(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    form_ = std::make_unique<TForm1>(
        FormControls{*button_, *firmwareList_, rawLog_, *lineIndexField_, *barField_, *versionField_,
                     *bar_, *statusLog_},
        FormServices{directorySearch_, fileProbe_, launcher ? *launcher : platformLauncher_,
                     pump ? *pump : platformPump_, errorBox_, *this, title});

    // A hang-up, SIGTERM or Ctrl+C during an update is taken like a close.
    if (const int fd = PosixSignalGuard::Install(); fd >= 0) {
        heldSignals_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(heldSignals_, &QSocketNotifier::activated, this, [this] {
            if (PosixSignalGuard::TakeHeldSignal()) close();
        });
    }

    connect(button1_, &QPushButton::clicked, this, [this] { form_->OnButton1Click(); });
    connect(comboBox1_, &QComboBox::activated, this, [this] { form_->OnComboBox1Change(); });

    form_->OnCreate();
}

void Form1::UpdateRunning(bool running) { PosixSignalGuard::SetUpdateRunning(running); }

void Form1::closeEvent(QCloseEvent* event) {
    if (form_->CloseQuery())
        event->accept();
    else
        event->ignore();
}

}  // namespace zemt
