// The window as a user meets it, offscreen: layout, focus, the firmware list,
// and whole updates with a stand-in avrdude on PATH.
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QAbstractItemView>
#include <QScreen>
#include <QPushButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>

#include "test_folder.h"
#include "expected_window.h"
#include "form_lines.h"
#include "process_gone.h"
#include "spoken_words.h"
#include "test_support.h"
#include "fakes.h"
#include "qt/eliding_combo_box.h"
#include "platform/posix/posix_user_language.h"
#include "qt/form1.h"
#include "run/run_and_capture.h"
#include "words/catalogue.h"

using zemt::ElidingComboBox;
using zemt::Form1;
using zemt::RawLogLines;
using zemt::testing::StatusLines;

class Form1Test : public QObject {
    Q_OBJECT

private:
    zemt::testing::TestFolder folder_;  // made at the first test, gone after the last
    QString previousFolder_;

    void MakeFiles(const QStringList& names) {
        for (const auto& name : names)
            std::ofstream((folder_.path() + "/" + name).toStdString()) << zemt::testing::kGoodImage;
    }
    template <typename T>
    static T* Find(Form1& form, const char* name) {
        T* widget = form.findChild<T*>(QString::fromLatin1(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    // What the window says at start of the emulated USBasp, which its
    // programmer watch asks in every test of this suite.
    inline static const QString kConnected = QStringLiteral("The USBasp programmer is connected.");
    inline static const QString kReadingSettings = QStringLiteral("Reading the device's settings (4096 bytes):");
    // In the test's own folder: two runs of the suite at once never share it.
    void SetScript(const QByteArray& script) {
        const QByteArray path = folder_.filePath("stand-in.script").toLocal8Bit();
        std::ofstream(path.toStdString()) << script.toStdString();
        qputenv("STAND_IN_SCRIPT", path);
    }
    static void Click(Form1& form) { QTest::mouseClick(Find<QPushButton>(form, "Button1"), Qt::LeftButton); }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        previousFolder_ = QDir::currentPath();
        QDir::setCurrent(folder_.path());
        qputenv("PATH", QByteArray(ZEMT_STAND_IN_DIR) + ":" + qgetenv("PATH"));
    }
    void cleanupTestCase() { QDir::setCurrent(previousFolder_); }
    void cleanup() {
        qunsetenv("STAND_IN_SCRIPT");
        qunsetenv("STAND_IN_FIXTURE");
        qunsetenv("STAND_IN_TIMING");
        qunsetenv("STAND_IN_ARGS");
        qunsetenv("ZEMT_USBASP_FAULT");
        for (const auto& name : QDir(folder_.path()).entryList(QDir::Files)) QFile::remove(folder_.filePath(name));
    }

    // A screen reader meets the words a person reads, and nothing that lies
    // outside the visible area.
    void screenReaderMeetsWhatAPersonReads() {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(window);
        QStringList names, objects;
        for (int k = 0; k < window->childCount(); ++k) {
            QAccessibleInterface* child = window->child(k);
            QVERIFY(child);
            QCOMPARE(window->indexOfChild(child), k);
            QCOMPARE(child->parent()->object(), &form);
            names << child->text(QAccessible::Name);
            objects << child->object()->objectName();
        }
        names.sort();
        QCOMPARE(names, QStringList({"Firmware", "Log", "Log:", "Progress", "Progress:", "Update ZEMT Riro"}));
        for (const char* hidden : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "RichEdit1"})
            QVERIFY2(!objects.contains(QLatin1String(hidden)), hidden);
        // The design names stay the objects' own.
        QCOMPARE(Find<QWidget>(form, "Memo1")->accessibleName(), QStringLiteral("Log"));
        QCOMPARE(Find<QWidget>(form, "ProgressBar1")->accessibleName(), QStringLiteral("Progress"));
    }

    void windowHasTheFixedDialogLayout() {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("ZEMT Riro Firmware Updater ver. 0.1 "));
        const double scale = QFontMetrics(form.font()).height() / 13.0;
        const auto scaled = [scale](int v) { return int(std::lround(v * scale)); };
        QCOMPARE(form.size(),
                 QSize(scaled(zemt::testing::kExpectedClientWidth), scaled(zemt::testing::kExpectedClientHeight)));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);

        for (const auto& c : zemt::testing::kExpectedControls) {
            QWidget* widget = Find<QWidget>(form, std::string(c.name).c_str());
            QCOMPARE(widget->geometry(), QRect(scaled(c.left), scaled(c.top), scaled(c.width), scaled(c.height)));
            QCOMPARE(form.rect().contains(widget->geometry()), c.visible);
        }
        QCOMPARE(Find<QPushButton>(form, "Button1")->text(), QStringLiteral("Update ZEMT Riro"));
        QCOMPARE(Find<QLabel>(form, "Label1")->text(), QStringLiteral("Log:"));
        QCOMPARE(Find<QLabel>(form, "Label2")->text(), QStringLiteral("Progress:"));
        QVERIFY(Find<QLabel>(form, "Label1")->font().bold());
        QCOMPARE(Find<QLineEdit>(form, "Edit1")->text(), QStringLiteral("Edit1"));
        QCOMPARE(Find<QLineEdit>(form, "Edit3")->text(), QStringLiteral("Edit3"));
        QCOMPARE(Find<QComboBox>(form, "ComboBox1")->maxVisibleItems(), 8);
        QVERIFY(!Find<QComboBox>(form, "ComboBox1")->isEditable());
        const auto* bar = Find<QProgressBar>(form, "ProgressBar1");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
    }

    void focusVisitsOnlyTheVisibleControlsAndHiddenOnesTakeNoKeys() {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QStringList visited;
        for (int k = 0; k < 4; ++k) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, (QStringList{"Button1", "Memo1", "ComboBox1", "Button1"}));
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}) {
            auto* edit = Find<QLineEdit>(form, name);
            QCOMPARE(edit->focusPolicy(), Qt::NoFocus);
            QVERIFY(edit->isReadOnly());
        }
        // Keys sent to the raw log's view change nothing in it.
        auto* rawLog = Find<RawLogLines>(form, "RichEdit1");
        QCOMPARE(rawLog->focusPolicy(), Qt::NoFocus);
        QTest::keyClicks(rawLog, "typed");
        QTest::keyClick(rawLog, Qt::Key_Return);
        QCOMPARE(rawLog->PlainText(), QString());
    }

    void listsTheFolderAndFollowsTheUsersChoice() {
        MakeFiles({"abcdefgh.zemt", "ABC.ZEMT", "notes.txt"});
        Form1 form;
        auto* combo = Find<QComboBox>(form, "ComboBox1");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentIndex(), 0);
        const QString first = combo->itemText(0).mid(12);
        QCOMPARE(Find<QLineEdit>(form, "Edit5")->text(), first);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);  // the user picks the other entry
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(Find<QLineEdit>(form, "Edit5")->text(), combo->itemText(1).mid(12));
    }

    void listsInNameOrderWhateverTheFolderStores() {
        for (const auto& name : zemt::testing::kFilesInStorageOrder) MakeFiles({QString::fromStdString(name)});
        Form1 form;
        auto* combo = Find<QComboBox>(form, "ComboBox1");
        QStringList expected, listed;
        for (const auto& entry : zemt::testing::kEntriesInNameOrder) expected << QString::fromStdString(entry);
        for (int k = 0; k < combo->count(); ++k) listed << combo->itemText(k);
        QCOMPARE(listed, expected);
        QCOMPARE(combo->currentIndex(), 0);
    }

    // The programmer's state as the emulated USBasp is ordered to be, said
    // after the list at start.
    void theProgrammerIsSaidAtStart_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("line");
        QTest::newRow("connected") << QByteArray() << kConnected;
        QTest::newRow("not connected") << QByteArray("none")
                                       << "The USBasp programmer is not connected: connect it to this computer, "
                                          "then click Update ZEMT Riro.";
        QTest::newRow("no permission") << QByteArray("noaccess")
                                       << "The USBasp programmer is connected, but this user may not use it yet: "
                                          "unplug it and plug it in again (the README tells why).";
        QTest::newRow("other names") << QByteArray("othernames")
                                     << "A USB device with the USBasp's numbers is connected, but it names itself "
                                        "\"Clone Co\" / \"ISP\", not \"www.fischl.de\" / \"USBasp\", so avrdude "
                                        "will not use it: connect a USBasp programmer.";
        QTest::newRow("two") << QByteArray("two")
                             << "2 USBasp programmers are connected: avrdude uses the first one it finds. Leave only "
                                "the one wired to the ZEMT Riro connected.";
    }
    void theProgrammerIsSaidAtStart() {
        QFETCH(QByteArray, fault);
        QFETCH(QString, line);
        MakeFiles({"abcde.zemt"});
        qputenv("ZEMT_USBASP_FAULT", fault);
        Form1 form;
        qunsetenv("ZEMT_USBASP_FAULT");
        QCOMPARE(StatusLines(form), QStringList{line});
    }

    // A device that came or went, idle or mid-run: one line for a change,
    // none for a notice that changed nothing.
    void aProgrammerChangeIsSaidOnceIdleAndMidRun() {
        MakeFiles({"abcde.zemt"});
        Form1 form;
        const QString notConnected =
            "The USBasp programmer is not connected: connect it to this computer, then click Update ZEMT Riro.";
        qputenv("ZEMT_USBASP_FAULT", "none");
        form.Behaviour().OnProgrammerChange();
        form.Behaviour().OnProgrammerChange();
        QCOMPARE(StatusLines(form), (QStringList{kConnected, notConnected}));
        qunsetenv("ZEMT_USBASP_FAULT");
        SetScript("out writing\\n\nsleep 400\nout 9 bytes of flash verified\\n\nexit 0\n");
        QTimer::singleShot(200, &form, [&] {
            qputenv("ZEMT_USBASP_FAULT", "none");  // pulled out mid-run
            form.Behaviour().OnProgrammerChange();
            form.Behaviour().OnProgrammerChange();
            qunsetenv("ZEMT_USBASP_FAULT");
        });
        Click(form);
        // Connected again before the click; gone mid-run; back once the run has ended.
        QCOMPARE(StatusLines(form),
                 (QStringList{kConnected, notConnected, kConnected, "Plese do NOT disconnect ZEMT Riro!",
                              "Start updating...", kReadingSettings, notConnected, "Done!", kConnected}));
    }

    // Read before the click and after the run, and never opened while the
    // run goes on: the emulated USBasp counts who opens it.
    void theProgrammerIsNeverOpenedDuringARun() {
        MakeFiles({"abcde.zemt"});
        const QString opens = folder_.filePath("opens.log");
        qputenv("ZEMT_USBASP_OPEN_LOG", opens.toLocal8Bit());
        const auto openCount = [&] {
            QFile file(opens);
            return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
        };
        SetScript("out writing\\n\nsleep 400\nout 9 bytes of flash verified\\n\nexit 0\n");
        Form1 form;
        QCOMPARE(openCount(), 1);
        qsizetype duringRun = -1;
        QTimer::singleShot(200, &form, [&] { duringRun = openCount(); });
        Click(form);
        qunsetenv("ZEMT_USBASP_OPEN_LOG");
        QCOMPARE(duringRun, 2);    // the look before the click
        QCOMPARE(openCount(), 3);  // and the one after the run
        QCOMPARE(StatusLines(form), (QStringList{kConnected, "Plese do NOT disconnect ZEMT Riro!", "Start updating...",
                                                 kReadingSettings, "Done!"}));
    }

    void anEmptyFolderShowsNoSelectionAndAClickExplains() {
        Form1 form;
        QCOMPARE(Find<QComboBox>(form, "ComboBox1")->currentIndex(), -1);
        QCOMPARE(Find<QLineEdit>(form, "Edit5")->text(), QString());
        // Said at once, with the folder; a click says it again and starts nothing.
        const QString nothing = "No firmware file (*.zemt) in " + QDir::currentPath() +
                                ". Open a .zemt file with the updater, or start it in the folder that holds one.";
        QCOMPARE(StatusLines(form), (QStringList{nothing, kConnected}));
        Click(form);
        QCOMPARE(StatusLines(form), (QStringList{nothing, kConnected, nothing}));
    }

    // A name of 40 characters: closed, the list keeps its width and leaves
    // out the middle, so the version stays in view; the tooltip and a screen
    // reader get the whole entry; opened, the list shows it whole.
    void aLongNameIsShownWithItsEndAndWholeWhereThereIsRoom() {
        const QString entry = QStringLiteral("Firmware v. riro-firmware-for-the-big-workshop-v1.20");
        MakeFiles({"abc.zemt", "riro-firmware-for-the-big-workshop-v1.20.zemt"});
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* combo = static_cast<ElidingComboBox*>(Find<QComboBox>(form, "ComboBox1"));
        combo->setCurrentIndex(1);
        const QString shown = combo->DisplayedText();
        QVERIFY2(shown.startsWith("Firmware") && shown.endsWith("-v1.20") && shown.contains(u'\u2026'),
                 qPrintable(shown));
        QVERIFY(combo->fontMetrics().horizontalAdvance(shown) < combo->width());
        QCOMPARE(combo->toolTip(), entry);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(combo);
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Value), entry);

        combo->showPopup();
        const int opened = combo->view()->window()->width();
        QVERIFY2(opened >= combo->view()->fontMetrics().horizontalAdvance(entry), qPrintable(QString::number(opened)));
        QVERIFY(opened <= combo->screen()->availableGeometry().width());
        combo->hidePopup();
        combo->setCurrentIndex(0);
        QCOMPARE(combo->DisplayedText(), QStringLiteral("Firmware v. abc"));  // what fits stays whole
    }

    // The user's language, as the system names it, without that locale
    // installed: the window's words, an update's lines and a failure's
    // advice in it, and each text within its control.
    void theWindowSpeaksTheUsersLanguage_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("German") << QByteArray("LANG") << QByteArray("de_DE.UTF-8") << QByteArray("de");
        QTest::newRow("Russian") << QByteArray("LC_ALL") << QByteArray("ru_RU.UTF-8") << QByteArray("ru");
    }
    void theWindowSpeaksTheUsersLanguage() {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, code);
        const auto& said = zemt::testing::SpokenWordsOf(code.toStdString());
        const auto shown = [](const std::vector<std::string>& lines) {
            QStringList list;
            for (const std::string& line : lines) list << QString::fromStdString(line);
            return list;
        };
        MakeFiles({"abcde.zemt"});
        struct Spoken {
            explicit Spoken(const QByteArray& name, const QByteArray& value) : name_(name) {
                qputenv(name, value);
                zemt::UseLanguage(zemt::PosixUserLanguage());  // as the program does at its start
            }
            ~Spoken() {
                qunsetenv(name_);
                zemt::UseLanguage(zemt::Language::English);
            }
            QByteArray name_;
        } spoken(variable, locale);
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* button = Find<QPushButton>(form, "Button1");
        auto* combo = static_cast<ElidingComboBox*>(Find<QComboBox>(form, "ComboBox1"));
        const std::array labels{Find<QLabel>(form, "Label1"), Find<QLabel>(form, "Label2")};
        QCOMPARE((QStringList{form.windowTitle(), button->text(), labels[0]->text(), labels[1]->text(),
                              combo->DisplayedText()}),
                 shown({said.title, said.button, said.logLabel, said.progressLabel, said.entry}));
        QCOMPARE(Find<QLineEdit>(form, "Edit5")->text(), QStringLiteral("abcde"));
        QCOMPARE(StatusLines(form), shown({said.connected}));
        // A screen reader says the same words: the button's, and the labels' for the log and the bar.
        QCOMPARE(button->accessibleName(), button->text());
        QCOMPARE(Find<QWidget>(form, "Memo1")->accessibleName() + ":", labels[0]->text());
        QCOMPARE(Find<QWidget>(form, "ProgressBar1")->accessibleName() + ":", labels[1]->text());

        qputenv("STAND_IN_FIXTURE", ZEMT_FIXTURE_DIR "/8.2-ok.txt");
        QCOMPARE(zemt::testing::Update(form), shown(said.done));
        qputenv("STAND_IN_FIXTURE", ZEMT_FIXTURE_DIR "/8.2-unplug-verify.txt");
        QCOMPARE(zemt::testing::Update(form).mid(6), shown(said.failure));

        // Each text within its control, measured: the button's and the list's
        // closed entry whole, the labels inside the window, and every word of
        // every status line within the log's width, where it wraps.
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width(),
                 qPrintable(button->text()));
        QVERIFY(!combo->DisplayedText().contains(u'\u2026'));
        for (const QLabel* label : labels) QVERIFY(form.rect().contains(label->geometry()));
        auto* memo = Find<QPlainTextEdit>(form, "Memo1");
        const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
        for (const QString& line : StatusLines(form))
            for (const QString& word : line.split(u' '))
                QVERIFY2(memo->fontMetrics().horizontalAdvance(word) <= room, qPrintable(word));
    }

    void aClickRunsTheExactCommandAndRefusesASecondClickMeanwhile() {
        MakeFiles({"it's a b.zemt"});
        const QByteArray argsPath = folder_.filePath("args.out").toLocal8Bit();
        qputenv("STAND_IN_ARGS", argsPath);
        SetScript("out writing\\n\nsleep 600\nout 9 bytes of flash verified\\n\nexit 0\n");
        Form1 form;
        form.show();
        auto* button = Find<QPushButton>(form, "Button1");
        QList<bool> enabledDuringRun;
        QStringList linesDuringRun;
        QTimer::singleShot(300, &form, [&] {
            enabledDuringRun << button->isEnabled();
            linesDuringRun = StatusLines(form);
            QTest::mouseClick(button, Qt::LeftButton);  // refused
        });
        Click(form);
        QCOMPARE(enabledDuringRun, QList<bool>{false});
        QCOMPARE(linesDuringRun, (QStringList{kConnected, "Plese do NOT disconnect ZEMT Riro!", "Start updating...",
                                              kReadingSettings}));
        QVERIFY(button->isEnabled());
        QCOMPARE(StatusLines(form), (QStringList{kConnected, "Plese do NOT disconnect ZEMT Riro!", "Start updating...",
                                                 kReadingSettings, "Done!"}));

        std::ifstream in(argsPath.toStdString(), std::ios::binary);
        QStringList arguments;
        for (std::string a; std::getline(in, a, '\0');) arguments << QString::fromStdString(a);
        QCOMPARE(arguments.mid(1),
                 (QStringList{"-v", "-p", "m2560", "-c", "usbasp", "-P", "usb", "-U", "flash:w:it's a b.zemt"}));
        // The raw log holds both runs' output: the settings' read, then the flash.
        QCOMPARE(Find<RawLogLines>(form, "RichEdit1")->PlainText(),
                 "avrdude: reading eeprom memory:\n\nReading | " + QString(50, '#') +
                     " | 100% 0.00s\n\navrdude done.  Thank you.\nwriting\n9 bytes of flash verified\n");
    }

    // Space on the button runs the update; the keys typed during it reach no
    // control, also once the window has become active mid-run, and the
    // button has the keyboard again at the end, unless the user put it
    // elsewhere meanwhile.
    void theKeyboardStaysWithTheButtonThroughARun_data() {
        QTest::addColumn<bool>("activeBeforeTheRun");
        QTest::addColumn<bool>("userMovesTheFocus");
        QTest::newRow("left alone") << true << false;
        QTest::newRow("list chosen mid-run") << true << true;
        QTest::newRow("window active only mid-run") << false << false;
    }
    void theKeyboardStaysWithTheButtonThroughARun() {
        QFETCH(bool, activeBeforeTheRun);
        QFETCH(bool, userMovesTheFocus);
        MakeFiles({"abc.zemt"});
        SetScript("sleep 400\nout avrdude: 20480 bytes of flash verified\\n\nexit 0\n");
        Form1 form;
        form.show();
        if (activeBeforeTheRun) {
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QCOMPARE(QApplication::focusWidget(), Find<QPushButton>(form, "Button1"));
        }
        auto* button = Find<QPushButton>(form, "Button1");
        auto* combo = Find<QComboBox>(form, "ComboBox1");
        QWidget* focusDuringRun = button;
        QTimer::singleShot(200, &form, [&] {
            focusDuringRun = QApplication::focusWidget();
            for (const Qt::Key key : {Qt::Key_T, Qt::Key_Y, Qt::Key_P, Qt::Key_E})
                QTest::keyClick(form.windowHandle(), key);
            if (userMovesTheFocus) combo->setFocus(Qt::MouseFocusReason);
        });
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(focusDuringRun, &form);
        QCOMPARE(StatusLines(form), (QStringList{kConnected, "Plese do NOT disconnect ZEMT Riro!", "Start updating...",
                                                 kReadingSettings, "Done!"}));
        QCOMPARE(QApplication::focusWidget(), userMovesTheFocus ? static_cast<QWidget*>(combo) : button);
    }

    void aCloseDuringARunIsAnsweredAndWaitsForTheVerdict_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("closesAfterTheRun");
        QTest::newRow("done") << QByteArray("sleep 500\nout avrdude: 20480 bytes of flash verified\\n\nexit 0\n")
                              << true;
        QTest::newRow("failed") << QByteArray("sleep 500\nout avrdude: verification error\\n\nexit 1\n") << false;
    }
    void aCloseDuringARunIsAnsweredAndWaitsForTheVerdict() {
        QFETCH(QByteArray, script);
        QFETCH(bool, closesAfterTheRun);
        MakeFiles({"abc.zemt"});
        SetScript(script);
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bool visibleAfterClose = false;
        QStringList linesAfterClose;
        QTimer::singleShot(200, &form, [&] {
            form.close();
            visibleAfterClose = form.isVisible();
            linesAfterClose = StatusLines(form);
        });
        Click(form);
        QVERIFY(visibleAfterClose);
        QCOMPARE(linesAfterClose.last(), QStringLiteral("The updater closes when the update has ended."));
        QCOMPARE(form.isVisible(), !closesAfterTheRun);
        if (!closesAfterTheRun) {  // the failure stays in view until the next close
            QCOMPARE(StatusLines(form).last(),
                     QStringLiteral("The updater stayed open so that you can read why the update failed. "
                                    "Close it again to end it."));
            form.close();
            QVERIFY(!form.isVisible());
        }
    }

    // A stand-in that prints a line, starts a child of its own and goes
    // silent: the silence is said, the first close asks, the second stops it
    // and its child, and the failure stays in view.
    void aSilentAvrdudeIsStoppedByASecondClose() {
        MakeFiles({"abc.zemt"});
        const QString pidFile = folder_.filePath("grandchild.pid");
        SetScript("out avrdude: writing flash\\n\nspawn " + pidFile.toLocal8Bit() + "\nsleep 600000\n");
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString silence = QString::fromStdString(zemt::SilenceLine(zemt::kSilenceLimit));
        QStringList afterFirstClose;
        bool visibleAfterSecondClose = false;
        QTimer ticks;
        int closes = 0;
        connect(&ticks, &QTimer::timeout, &form, [&] {
            if (closes == 0 && StatusLines(form).last() != silence) return;
            form.close();
            if (++closes == 1) afterFirstClose = StatusLines(form);
            if (closes == 2) {
                visibleAfterSecondClose = form.isVisible();
                ticks.stop();
            }
        });
        ticks.start(100);
        Click(form);  // back once the run has ended
        QCOMPARE(closes, 2);
        QCOMPARE(afterFirstClose.last(), QString::fromStdString(zemt::Say(zemt::Message::CloseAgain)));
        QVERIFY(visibleAfterSecondClose);
        const QStringList lines = StatusLines(form);
        const qsizetype failed = lines.indexOf(QStringLiteral("Firmware update: Faild!"));
        QVERIFY(failed > 0);
        QCOMPARE(lines.mid(failed - 2, 2),
                 QStringList({silence, QString::fromStdString(zemt::Say(zemt::Message::CloseAgain))}));
        QVERIFY2(QRegularExpression(QStringLiteral("^avrdude printed nothing for [1-9][0-9]* s and was stopped\\.$"))
                     .match(lines.value(failed + 1))
                     .hasMatch(),
                 qPrintable(lines.value(failed + 1)));
        QCOMPARE(lines.mid(failed + 2), QStringList({QString::fromStdString(zemt::Say(zemt::Message::StoppedStep)),
                                                     QString::fromStdString(zemt::Say(zemt::Message::StayedOpen))}));
        QVERIFY(form.isVisible());
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const QByteArray grandchild = pid.readAll().trimmed();
        QVERIFY(!grandchild.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(zemt::testing::ProcessGone(grandchild.toStdString()), 5000);
        form.close();
        QVERIFY(!form.isVisible());
    }

    // A stand-in that prints slowly but steadily, for longer in all than
    // the silence limit: no silence is said, and a close waits for its end as ever.
    void aSlowButSteadyAvrdudeIsNeverStopped() {
        MakeFiles({"abc.zemt"});
        QByteArray script;
        for (int k = 0; k < 8; ++k) script += "out avrdude: line " + QByteArray::number(k) + "\\n\nsleep 4500\n";
        constexpr std::chrono::milliseconds pause{4500};
        static_assert(pause < zemt::kSilenceLimit && 8 * pause > zemt::kSilenceLimit);
        SetScript(script + "out avrdude: 20480 bytes of flash verified\\n\nexit 0\n");
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, &form, [&] { form.close(); });
        ticks.start(200);
        Click(form);
        const QStringList lines = StatusLines(form);
        QVERIFY(!lines.contains(QString::fromStdString(zemt::SilenceLine(zemt::kSilenceLimit))));
        QVERIFY(!lines.contains(QString::fromStdString(zemt::Say(zemt::Message::CloseAgain))));
        QCOMPARE(lines.count(QStringLiteral("The updater closes when the update has ended.")), 1);
        QCOMPARE(lines.last(), QStringLiteral("Done!"));
        QVERIFY(!form.isVisible());
    }

    void aRecordedUpdateAsTheUserSeesIt() {
        MakeFiles({"abcde.zemt"});
        qputenv("STAND_IN_FIXTURE", ZEMT_FIXTURE_DIR "/6.3-slow.txt");
        // At the recorded pace, 30 ms to 60 ms between marks: a machine busy
        // with other tests may hold the window up for longer than a quarter of
        // that, and two marks read at once skip a position.
        qputenv("STAND_IN_TIMING", ZEMT_FIXTURE_DIR "/6.3-slow.timing");
        QTemporaryDir state;  // where the window keeps its support logs
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
        Form1 form;
        qunsetenv("XDG_STATE_HOME");
        form.show();
        auto* bar = Find<QProgressBar>(form, "ProgressBar1");
        QList<int> positions;
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) { positions << value; });
        Click(form);
        QCOMPARE(StatusLines(form),
                 (QStringList{kConnected, "Plese do NOT disconnect ZEMT Riro!", "Start updating...", kReadingSettings,
                              "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}));
        // The settings' read fills its share (to 5), then both stages climb
        // mark by mark through theirs; the bar never goes back, and "Done!" fills it.
        QCOMPARE(positions.mid(0, 3), (QList<int>{5, 6, 7}));
        QVERIFY(positions.contains(30));  // half the write
        QVERIFY(positions.contains(98));
        QVERIFY(std::is_sorted(positions.begin(), positions.end()));
        QCOMPARE(bar->value(), 100);
        QCOMPARE(Find<QLineEdit>(form, "Edit2")->text(), QStringLiteral("72"));

        // The flash run's log for support, after the settings' read's, ends
        // with avrdude's output, byte for byte.
        const QDir logs(state.path() + "/zemt-riro-firmware-updater");
        const QStringList files = logs.entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        QFile log(logs.filePath(files.back())), fixture(ZEMT_FIXTURE_DIR "/6.3-slow.txt");
        QVERIFY(log.open(QIODevice::ReadOnly) && fixture.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().endsWith("exactly as printed):\n\n" + fixture.readAll()));
    }

    // 8.2 with the programmer pulled out during the read-back: the bar stays
    // where the reading stopped, in red, until the next run starts.
    void aFailureTurnsTheBarRedUntilTheNextRun() {
        MakeFiles({"abcde.zemt"});
        Form1 form;
        auto* bar = Find<QProgressBar>(form, "ProgressBar1");
        const QColor normal = bar->palette().color(QPalette::Highlight);
        qputenv("STAND_IN_FIXTURE", ZEMT_FIXTURE_DIR "/8.2-unplug-verify.txt");
        Click(form);
        QCOMPARE(
            StatusLines(form).mid(4),
            (QStringList{"Writing firmware (20480 bytes):", "Verifying ...",
                         "The connection to the programmer was lost. avrdude is ending its run; wait for its verdict.",
                         "Firmware update: Faild!", "OS error: No such device or address",
                         "The connection to the programmer was lost: plug the programmer "
                         "in again and run the update again. The device will not start "
                         "until an update says \"Done!\"."}));
        QCOMPARE(bar->value(), 57);  // 6 % into the verification's share, 55 to 100
        QCOMPARE(bar->palette().color(QPalette::Highlight), QColor(204, 0, 0));
        QVERIFY(normal != QColor(204, 0, 0));

        qputenv("STAND_IN_FIXTURE", ZEMT_FIXTURE_DIR "/8.2-ok.txt");
        Click(form);
        QCOMPARE(StatusLines(form).last(), QStringLiteral("Done!"));
        QCOMPARE(bar->palette().color(QPalette::Highlight), normal);

        // A refusal fails the click at 0: the bar's frame is all there is to see, and it stays.
        {
            QFile damaged("abcde.zemt");
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(QByteArray(64, '\xFF'));
        }
        Click(form);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->palette().color(QPalette::Highlight), QColor(204, 0, 0));
        const QImage drawn = bar->grab().toImage();
        const QPoint middle(drawn.width() / 2, drawn.height() / 2);
        QVERIFY(drawn.pixelColor(0, middle.y()) != drawn.pixelColor(middle));
        QVERIFY(drawn.pixelColor(middle.x(), 0) != drawn.pixelColor(middle));
    }

    void theStatusLogKeepsItsNewestLineInView() {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* memo = Find<QPlainTextEdit>(form, "Memo1");
        for (int k = 0; k < 12; ++k) Click(form);  // an empty folder: five lines a click
        QVERIFY(memo->verticalScrollBar()->maximum() > 0);
        memo->verticalScrollBar()->setValue(0);  // the user looked back at the first lines
        Click(form);
        QCOMPARE(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    }

    // A window that stays open for hundreds of updates shows their newest
    // status lines, at a flat cost: the newest line is the last one said.
    void theStatusLogShowsItsNewestLinesAtAFlatCost() {
        Form1 form;
        auto* memo = Find<QPlainTextEdit>(form, "Memo1");
        const int clicks = zemt::FormLayout::kStatusLineCount + 10;  // an empty folder: a line a click
        for (int k = 0; k < clicks; ++k) Click(form);
        QCOMPARE(memo->blockCount(), zemt::FormLayout::kStatusLineCount);
        QVERIFY(StatusLines(form).last().startsWith("No firmware file (*.zemt) in "));
    }

    // The raw output's view shows the newest lines however the output came:
    // a line that grows over several shows, or more lines between two shows
    // than the view keeps.
    void theRawLogViewShowsTheNewestLinesHoweverTheyCame() {
        QFETCH(int, linesPerShow);
        RawLogLines shown(zemt::RawLogView::kViewLineCount);
        zemt::QtRawLogView view(&shown);
        zemt::RawLog log;
        log.SetView(&view);
        const int lines = static_cast<int>(zemt::RawLogView::kViewLineCount) + 500;
        for (int k = 0; k < lines; k += linesPerShow) {
            std::string chunk;
            for (int j = k; j < k + linesPerShow && j < lines; ++j) chunk += "line " + std::to_string(j) + "\r\n";
            log.Append(chunk.substr(0, 3));  // the line begins in one show and goes on in the next
            log.FlushView();
            log.Append(chunk.substr(3));
            log.FlushView();
        }
        log.Append("open");
        log.FlushView();
        QStringList expected;
        for (int j = lines - static_cast<int>(zemt::RawLogView::kViewLineCount); j < lines; ++j)
            expected << QString("line %1").arg(j);
        expected << "open";
        QCOMPARE(shown.PlainText().split('\n'), expected);
    }
    void theRawLogViewShowsTheNewestLinesHoweverTheyCame_data() {
        QTest::addColumn<int>("linesPerShow");
        QTest::newRow("a few lines a show") << 7;
        QTest::newRow("more than the view keeps in one show") << 1200;
    }
    // The view draws the rows its scroll bar points at, in green, and
    // follows the newest line as lines come.
    void theRawLogViewDrawsItsNewestLinesInGreen() {
        RawLogLines lines(zemt::RawLogView::kViewLineCount);
        zemt::QtRawLogView view(&lines);
        lines.resize(401, 65);
        QScrollBar* bar = lines.verticalScrollBar();
        view.ShowAppended("first\nsecond\n");
        view.ShowPending();
        QCOMPARE(bar->maximum(), 0);
        std::string many;
        for (int k = 0; k < 1500; ++k) many += "line " + std::to_string(k) + "\n";
        view.ShowAppended(many);
        view.ShowPending();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->maximum(), static_cast<int>(lines.LineCount()) - bar->pageStep());
        QCOMPARE(bar->value(), bar->maximum());
        const QImage drawn = lines.viewport()->grab().toImage();
        int green = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (c.green() > c.red() + 40 && c.green() > c.blue() + 40) ++green;
            }
        QVERIFY(green > 0);
    }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
