// The computer held awake through whole updates with Debian's avrdude and
// the emulated USBasp, against a mock logind (python-dbusmock's template)
// on a private system bus that the test starts.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <iterator>

#include "form_lines.h"
#include "intel_hex.h"
#include "platform/posix/posix_update_claims.h"
#include "qt/form1.h"
#include "run/run_verdict.h"
#include "test_folder.h"
#include "update/device_update.h"

using zemt::Form1;
using zemt::testing::Update;

class KeepAwakeTest : public QObject {
    Q_OBJECT

    zemt::testing::TestFolder folder_;
    zemt::testing::TestFolder temporary_;
    QProcess bus_, logind_;

    // logind's inhibitors as the mock lists them: "what|who|why|mode" each.
    static QStringList Inhibitors() {
        const QDBusMessage reply = QDBusConnection::systemBus().call(
            QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager", "ListInhibitors"),
            QDBus::Block, 2000);
        QStringList inhibitors;
        if (reply.type() != QDBusMessage::ReplyMessage) return {"(no answer)"};
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint user = 0, process = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> user >> process;
            list.endStructure();
            inhibitors << what + "|" + who + "|" + why + "|" + mode;
        }
        list.endArray();
        return inhibitors;
    }
    static void SendPrepareForSleep() {
        QDBusMessage signal = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                             "org.freedesktop.DBus.Mock", "EmitSignal");
        signal << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("PrepareForSleep")
               << QStringLiteral("b") << QVariantList{QVariant::fromValue(QDBusVariant(true))};
        QDBusConnection::systemBus().call(signal, QDBus::Block, 2000);
    }
    QString FlashPath() const { return folder_.filePath("flash.bin"); }
    qint64 FlashWritten() const {
        std::ifstream in(FlashPath().toStdString(), std::ios::binary);
        const std::string flash(std::istreambuf_iterator<char>(in), {});
        return flash.size() > 256 && static_cast<unsigned char>(flash[0]) != 0xFF ? qint64(flash.size()) : 0;
    }
    const QString kHeld = "sleep:idle:shutdown|ZEMT Riro Firmware Updater|" +
                          QString::fromStdString(zemt::Say(zemt::Message::KeptAwakeReason)) + "|block";

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid() && temporary_.isValid());
        // A bus of the test's own, standing for the system bus, before the
        // process first asks for it.
        // Its socket in the test's own folder, gone with it.
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address",
                                   "--address=unix:path=" + temporary_.filePath("system_bus_socket")});
        QVERIFY(bus_.waitForReadyRead(5000));
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        // Debian's Python, which the package python3-dbusmock is for.
        logind_.start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "logind"});
        QVERIFY(logind_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.login1"), 10000);
        qputenv("TMPDIR", temporary_.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", temporary_.filePath("state").toLocal8Bit());
        QDir::setCurrent(folder_.path());
        qputenv("PATH", QByteArray(ZEMT_USBASP_BIN_DIR) + ":" + qgetenv("PATH"));
        qputenv("ZEMT_USBASP_FLASH", FlashPath().toLocal8Bit());
        qputenv("ZEMT_USBASP_PAGE_DELAY_MS", "20");  // 80 pages: more than a second to write
        std::ofstream("abcde.zemt") << zemt::testing::IntelHex(zemt::testing::FirmwareImage(20480, 1));
    }
    void cleanupTestCase() {
        logind_.kill();
        logind_.waitForFinished();
        bus_.terminate();
        bus_.waitForFinished();
    }
    void init() { QFile::remove(FlashPath()); }

    // Taken at the click, held through both runs, let go at the verdict:
    // "Done!" and "Faild!" alike.
    void theInhibitorIsHeldThroughTheUpdateAndLetGoAtItsVerdict() {
        Form1 form;
        QCOMPARE(Inhibitors(), QStringList{});
        for (const char* fault : {"", "notarget"}) {
            QSet<QString> seen;
            QTimer watch;
            connect(&watch, &QTimer::timeout, this, [&] { seen.insert(Inhibitors().join(",")); });
            watch.start(30);
            const QStringList lines = Update(form, fault);
            watch.stop();
            QVERIFY2(lines.last() == "Done!" || lines.contains("Firmware update: Faild!"), qPrintable(lines.join("|")));
            QVERIFY2(seen.contains(kHeld), qPrintable(QStringList(seen.values()).join(" / ")));
            QTRY_COMPARE_WITH_TIMEOUT(Inhibitors(), QStringList{}, 5000);
        }
    }

    // logind says the computer goes to sleep mid-flash, then the programmer
    // is cut off: the line at once, and a verdict that says why.
    void aSleepMidFlashIsSaidAndTheVerdictSaysWhy() {
        Form1 form;
        QTimer watch;
        bool sent = false;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!sent && FlashWritten()) {
                sent = true;
                SendPrepareForSleep();
            }
        });
        watch.start(20);
        const QStringList lines = Update(form, "unplug-write:60");
        QVERIFY(sent);
        QCOMPARE(lines.count(QString::fromStdString(zemt::Say(zemt::Message::ComputerSlept))), 1);
        const int verdict = int(lines.indexOf("Firmware update: Faild!"));
        QVERIFY2(verdict > lines.indexOf(QString::fromStdString(zemt::Say(zemt::Message::ComputerSlept))),
                 qPrintable(lines.join("|")));
        QVERIFY2(lines.value(verdict + 1).startsWith("The computer went to sleep during the update: "),
                 qPrintable(lines.value(verdict + 1)));
        QCOMPARE(lines.value(verdict + 2), QString::fromStdString(zemt::Say(zemt::Message::ComputerSleptStep)));
    }

    // A window killed mid-flash lets go of the inhibitor with its process.
    void aKilledWindowLetsGoOfTheInhibitor() {
        QProcess updater;
        updater.setWorkingDirectory(folder_.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        updater.setProcessEnvironment(environment);
        updater.start(ZEMT_UPDATER_CLICKED, {});
        QVERIFY(updater.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(FlashWritten() > 0, 10000);
        QCOMPARE(Inhibitors(), QStringList{kHeld});
        updater.kill();
        QVERIFY(updater.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(Inhibitors(), QStringList{}, 5000);
        // Its avrdude runs on to its end, holding the computer's one update.
        zemt::PosixUpdateClaims claims;
        QTRY_VERIFY_WITH_TIMEOUT(claims.TryClaim() != nullptr, 20000);
    }

    // Without logind the update runs as before, and nothing is said of it.
    void withoutLogindTheUpdateRunsAsBefore() {
        logind_.kill();
        logind_.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.login1"), 5000);
        Form1 form;
        const QStringList lines = Update(form);
        QCOMPARE(lines.last(), QStringLiteral("Done!"));
        QVERIFY(!lines.join("\n").contains("sleep"));
    }
};

QTEST_MAIN(KeepAwakeTest)
#include "keep_awake_test.moc"
