// Whole updates through the window (offscreen) with Debian's real avrdude,
// the exact command line, and an emulated USBasp with an ATmega2560 behind it.
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/posix/posix_update_claims.h"
#include "test_folder.h"
#include "form_lines.h"
#include "intel_hex.h"
#include "qt/form1.h"
#include "run/run_and_capture.h"

using zemt::Form1;
using zemt::testing::StatusLines;
using zemt::testing::Update;
using Bytes = std::vector<uint8_t>;

class RealAvrdudeTest : public QObject {
    Q_OBJECT

private:
    zemt::testing::TestFolder folder_;     // made at the first test, gone after the last
    zemt::testing::TestFolder temporary_;  // the updater's TMPDIR: no other program's
    QString previousFolder_;
    QByteArray previousPath_;
    static constexpr size_t kFlashSize = 256 * 1024;
    inline static const QString kReadingSettings = QStringLiteral("Reading the device's settings (4096 bytes):");
    inline static const QString kNothingWritten =
        QStringLiteral("Nothing was written: the device still holds its old firmware.");

    Bytes MakeFirmware(const QString& name, uint32_t seed, size_t size = 20480) {
        const Bytes image = zemt::testing::FirmwareImage(size, seed);
        std::ofstream(folder_.filePath(name).toLocal8Bit().toStdString()) << zemt::testing::IntelHex(image);
        return image;
    }
    QString FlashPath() const { return folder_.filePath("flash.bin"); }
    QString EepromPath() const { return folder_.filePath("eeprom.bin"); }
    QString FusesPath() const { return folder_.filePath("fuses.bin"); }
    // The high fuse as the part keeps it across runs.
    uint8_t HighFuse() const {
        std::ifstream in(FusesPath().toLocal8Bit().toStdString(), std::ios::binary);
        const Bytes fuses(std::istreambuf_iterator<char>(in), {});
        return fuses.size() == 4 ? fuses[1] : 0;
    }
    Bytes Eeprom() const {
        std::ifstream in(EepromPath().toLocal8Bit().toStdString(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Settings as a device keeps them: 256 bytes at the start and a serial
    // number at the end; the rest erased.
    static Bytes Settings(uint8_t seed) {
        Bytes eeprom(4096, 0xFF);
        for (size_t k = 0; k < 256; ++k) eeprom[k] = uint8_t((k * 37 + seed) & 0x7F);
        const std::string serial = "ZR-0004" + std::to_string(seed % 10);
        std::copy(serial.begin(), serial.end(), eeprom.begin() + 0xFF0);
        return eeprom;
    }
    void PutEeprom(const Bytes& eeprom) const {
        std::ofstream(EepromPath().toLocal8Bit().toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(eeprom.data()), std::streamsize(eeprom.size()));
    }
    Bytes Flash() const {
        std::ifstream in(FlashPath().toLocal8Bit().toStdString(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The flash as it is after writing the image on an erased part.
    static Bytes Flashed(const Bytes& image) {
        Bytes flash(kFlashSize, 0xFF);
        std::copy(image.begin(), image.end(), flash.begin());
        return flash;
    }
    template <typename T>
    static T* Find(Form1& form, const char* name) {
        return form.findChild<T*>(QString::fromLatin1(name));
    }
    // The updater as a user starts it, in the firmware folder, its button
    // clicked at once; at a pace where 128 pages take about 3 s to write.
    void StartClickedUpdater(QProcess& updater) const {
        updater.setWorkingDirectory(folder_.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ZEMT_USBASP_PAGE_DELAY_MS", "25");
        updater.setProcessEnvironment(environment);
        updater.start(ZEMT_UPDATER_CLICKED, {});
        QVERIFY(updater.waitForStarted());
    }
    // Mid-write: the flash file holds part of the image.
    bool MidWrite(const Bytes& image) const {
        const Bytes flash = Flash();
        return flash.size() == kFlashSize && flash != Flashed(image) &&
               std::equal(image.begin(), image.begin() + 256, flash.begin());
    }
    static void Pick(Form1& form, const QString& entry) {
        auto* combo = Find<QComboBox>(form, "ComboBox1");
        const int index = combo->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        combo->setCurrentIndex(index);
        form.Behaviour().OnComboBox1Change();
    }

    inline static const QString kSettingsStay = QStringLiteral(
        "The device's settings (%1) stay in it: its EESAVE fuse is set before the erase, and put back as it was "
        "after the firmware.");
    inline static const QString kSettingEesave =
        QStringLiteral("Setting the device's EESAVE fuse, so that the erase keeps its settings ...");
    inline static const QString kChecked = QStringLiteral("Verifying the device's settings ...");
    inline static const QString kPutBack = QStringLiteral("Putting the device's EESAVE fuse back as it was ...");
    inline static const QString kChipKeeps =
        QStringLiteral("The device keeps its settings itself through the update (its EESAVE fuse is set).");
    inline static const QString kSafe = QStringLiteral(
        "The device's settings are safe in it: its EESAVE fuse stays set, so the next update keeps them too.");
    static QStringList WithoutCopyLine(QStringList lines) {
        lines.removeIf([](const QString& line) { return line.startsWith("A copy of them is kept in "); });
        return lines;
    }
    Bytes OneByteSettings() const {
        Bytes eeprom(4096, 0xFF);
        eeprom[0x10] = 0x2A;
        return eeprom;
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        QVERIFY2(QFile::exists("/usr/bin/avrdude"), "Debian's avrdude is needed");
        previousFolder_ = QDir::currentPath();
        previousPath_ = qgetenv("PATH");
        QVERIFY(temporary_.isValid());
        qputenv("TMPDIR", temporary_.path().toLocal8Bit());
        QDir::setCurrent(folder_.path());
        qputenv("PATH", QByteArray(ZEMT_USBASP_BIN_DIR) + ":" + previousPath_);
        qputenv("ZEMT_USBASP_FLASH", FlashPath().toLocal8Bit());
        qputenv("ZEMT_USBASP_EEPROM", EepromPath().toLocal8Bit());
        qputenv("ZEMT_USBASP_FUSES", FusesPath().toLocal8Bit());
        qputenv("ZEMT_USBASP_PAGE_DELAY_MS", "8");  // progress arrives mark by mark, as from real hardware
    }
    void cleanupTestCase() {
        QDir::setCurrent(previousFolder_);
        qputenv("PATH", previousPath_);
        qunsetenv("TMPDIR");
    }
    void init() {
        QFile::remove(FlashPath());
        QFile::remove(EepromPath());
        QFile::remove(FusesPath());
        qunsetenv("ZEMT_USBASP_HIGH_FUSE");
        qunsetenv("ZEMT_USBASP_LOCK");
    }
    void cleanup() {
        for (const auto& name : QDir(folder_.path()).entryList({"*.zemt"}, QDir::Files))
            QFile::remove(folder_.filePath(name));
    }

    void aWholeUpdateWritesTheImageAndSaysDone() {
        const Bytes image = MakeFirmware("abcde.zemt", 1);
        Form1 form;
        form.show();
        auto* bar = Find<QProgressBar>(form, "ProgressBar1");
        QList<int> positions;
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) { positions << value; });
        QCOMPARE(Update(form), (QStringList{"Plese do NOT disconnect ZEMT Riro!", "Start updating...", kReadingSettings,
                                            "Writing firmware (20480 bytes):", "Verifying ...", "Done!"}));
        QCOMPARE(Flash(), Flashed(image));
        // Halfway through writing, and through reading: the bar fills once, never back.
        QVERIFY(positions.contains(30) && positions.contains(77));
        QVERIFY(std::is_sorted(positions.begin(), positions.end()));
        QCOMPARE(bar->value(), 100);
    }

    // The failed state shows in the palette's highlight colour, the one a progress bar's filled
    // part is drawn with.
    static bool BarIsRed(Form1& form) {
        return Find<QProgressBar>(form, "ProgressBar1")->palette().color(QPalette::Highlight) == QColor(204, 0, 0);
    }
    // Flashes a first image, so that the part holds working firmware.
    Bytes FlashAWorkingFirmware() {
        const Bytes old = MakeFirmware("abcde.zemt", 7);
        Form1 before;
        // QCOMPARE returns without a value when it fails, which a function returning Bytes cannot
        // do, so the lambda takes that return. The failure is still recorded against the running
        // test.
        [&] { QCOMPARE(Update(before).last(), QStringLiteral("Done!")); }();
        return old;
    }

    void everyFaultSaysWhyWhatToDoAndNeverDone_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("nextStep");
        QTest::addColumn<bool>("flashChanged");  // else the settings' read failed, and nothing was written
        // avrdude names no programmer found; the programmer watch knows why, and says it before the click too.
        QTest::newRow("no device") << QByteArray("none") << "avrdude usbasp_open() error: cannot find USB device"
                                   << "The USBasp programmer is not connected: connect it to this computer, then "
                                      "click Update ZEMT Riro."
                                   << false;
        QTest::newRow("no USB permission")
            << QByteArray("noaccess") << "avrdude usbasp_open() error: cannot find USB device"
            << "The USBasp programmer is connected, but this user may not use it yet: unplug it and plug it in again "
               "(the README tells why)."
            << false;
        QTest::newRow("target does not answer")
            << QByteArray("notarget")
            << "avrdude usbasp_spi_program_enable() error: program enable: target does not answer (0x01)"
            << "The ZEMT Riro does not answer: check its power and the cable to the programmer, then run the update "
               "again."
            << false;
        QTest::newRow("verify failure")
            << QByteArray("verify") << "avrdude do_op() error: verification mismatch"
            << "The firmware did not read back as written: run the update again, and do not use the device until it "
               "says \"Done!\"."
            << true;
    }
    void everyFaultSaysWhyWhatToDoAndNeverDone() {
        QFETCH(QByteArray, fault);
        QFETCH(QString, reason);
        QFETCH(QString, nextStep);
        QFETCH(bool, flashChanged);
        const Bytes old = FlashAWorkingFirmware();
        const Bytes image = MakeFirmware("abcde.zemt", 8);
        Form1 form;
        const QStringList lines = Update(form, fault.constData());
        QVERIFY2(!lines.contains("Done!"), qPrintable(lines.join(" | ")));
        const int failed = int(lines.indexOf("Firmware update: Faild!"));
        QVERIFY2(failed >= 0 && failed + (flashChanged ? 2 : 3) == lines.size() - 1, qPrintable(lines.join(" | ")));
        QVERIFY2(lines[failed + 1].startsWith(reason), qPrintable(lines[failed + 1]));
        QCOMPARE(lines[failed + 2], nextStep);
        if (!flashChanged) QCOMPARE(lines.last(), kNothingWritten);
        QCOMPARE(lines.count("Firmware update: Faild!"), 1);
        // The watch's line came before the click's first line where it changed.
        if (nextStep.startsWith("The USBasp programmer is")) QCOMPARE(lines.first(), nextStep);
        QVERIFY(BarIsRed(form));
        Bytes expected = Flashed(flashChanged ? image : old);
        if (fault == "verify") expected[0x10] &= uint8_t(expected[0x10] - 1);
        QCOMPARE(Flash(), expected);
    }

    // The programmer pulled out halfway: the bar stays red where the stage
    // stopped, and 7.1's read-back after a failed write is no verification.
    void aPullOutSaysTheConnectionWasLost_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QStringList>("stages");
        QTest::newRow("while writing") << QByteArray("unplug-write:30")
                                       << QStringList{kReadingSettings, "Writing firmware (20480 bytes):"};
        QTest::newRow("while verifying") << QByteArray("unplug-read:10")
                                         << QStringList{kReadingSettings,
                                                        "Writing firmware (20480 bytes):", "Verifying ..."};
    }
    void aPullOutSaysTheConnectionWasLost() {
        QFETCH(QByteArray, fault);
        QFETCH(QStringList, stages);
        qputenv("ZEMT_USBASP_PAGE_DELAY_MS", "0");  // 7.1 prints 41,000 lines after a pull-out mid-write
        MakeFirmware("abcde.zemt", 9);
        Form1 form;
        const QStringList lines = Update(form, fault.constData());
        qputenv("ZEMT_USBASP_PAGE_DELAY_MS", "8");
        const QStringList expected =
            QStringList{"Plese do NOT disconnect ZEMT Riro!", "Start updating..."} + stages +
            // Said as soon as avrdude names it, long before its end.
            QStringList{"The connection to the programmer was lost. avrdude is ending its run; wait for its verdict.",
                        "Firmware update: Faild!", "avrdude usbasp_transmit() error: No such device",
                        "The connection to the programmer was lost: plug the programmer in "
                        "again and run the update again. The device will not start until an "
                        "update says \"Done!\"."};
        QCOMPARE(lines, expected);
        QVERIFY(BarIsRed(form));
        const int bar = Find<QProgressBar>(form, "ProgressBar1")->value();
        QVERIFY2(bar > 0 && bar < 100, qPrintable(QString::number(bar)));
    }

    // Debian's avrdude whose programmer stops answering mid-write: the
    // silence is said, two closes stop it, and the verdict says so.
    void aHungProgrammerIsSaidAndTwoClosesStopAvrdude() {
        MakeFirmware("abcde.zemt", 9);
        Form1 form;
        form.show();
        const QString silence = QString::fromStdString(zemt::SilenceLine(zemt::kSilenceLimit));
        QTimer ticks;
        int closes = 0;
        connect(&ticks, &QTimer::timeout, &form, [&] {
            if (closes == 0 && StatusLines(form).last() != silence) return;
            form.close();
            if (++closes == 2) ticks.stop();
        });
        ticks.start(100);
        const QStringList lines = Update(form, "hang-write:30");
        QCOMPARE(lines.mid(0, 6), (QStringList{"Plese do NOT disconnect ZEMT Riro!", "Start updating...",
                                               kReadingSettings, "Writing firmware (20480 bytes):", silence,
                                               QString::fromStdString(zemt::Say(zemt::Message::CloseAgain))}));
        QCOMPARE(lines.value(6), QStringLiteral("Firmware update: Faild!"));
        QVERIFY2(
            lines.value(7).startsWith("avrdude printed nothing for ") && lines.value(7).endsWith(" s and was stopped."),
            qPrintable(lines.value(7)));
        QCOMPARE(lines.value(8), QString::fromStdString(zemt::Say(zemt::Message::StoppedStep)));
        QVERIFY(BarIsRed(form));
        QVERIFY(form.isVisible());
    }

    // avrdude erases the chip before it reads the file: a damaged file never
    // reaches it, and the part keeps its working firmware to the last byte.
    void aDamagedImageLeavesTheFlashAsItWas_data() {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QString>("reason");
        // Most of the rows share this beginning; the two for text in a Unicode encoding are worded
        // as no firmware at all and spell out their whole line.
        const QString damaged = "The firmware file abcde.zemt is damaged: ";
        QTest::newRow("a wrong checksum") << QByteArray("checksum") << damaged + "line 11 has a wrong checksum.";
        QTest::newRow("a wrong checksum behind a blank first line")
            << QByteArray("blank-checksum") << damaged + "line 12 has a wrong checksum.";
        QTest::newRow("a download cut off halfway")
            << QByteArray("cut") << damaged + "it has no end record: the file was cut off, as by a broken download.";
        QTest::newRow("a record beyond the flash")
            << QByteArray("beyond") << damaged + "line 2 puts data at 0x4000F, beyond the 256 KiB flash.";
        QTest::newRow("a saved web page")
            << QByteArray("html")
            << damaged + "it is a text file, not firmware (a saved web page or a message from a download, perhaps).";
        QTest::newRow("a saved web page with a copyright sign")
            << QByteArray("utf8-page") << "The firmware file abcde.zemt is text saved as UTF-8, not a firmware image.";
        QTest::newRow("text saved as UTF-16")
            << QByteArray("utf16-text")
            << "The firmware file abcde.zemt is text saved as UTF-16, not a firmware image.";
        QTest::newRow("an erased flash read back")
            << QByteArray("all-ff")
            << damaged + "every byte of it is 0xFF, as an erased flash reads back: it holds no program.";
        QTest::newRow("a download of zeros")
            << QByteArray("all-zero")
            << damaged + "every byte of it is 0x00, as a broken download leaves a file: it holds no program.";
        QTest::newRow("an S-record count that is wrong")
            << QByteArray("s5") << damaged + "line 3 counts 7 data records, but 1 come before it.";
        QTest::newRow("an S-record end too short for its address")
            << QByteArray("short-end") << damaged + "line 3 is too short for its address.";
        QTest::newRow("no reset vector")
            << QByteArray("no-vector")
            << damaged + "it does not start with a jump (jmp or rjmp) at address 0, as every ATmega2560 program does.";
        QTest::newRow("a program for another processor")
            << QByteArray("elf")
            << damaged + "it is a program for another kind of processor, not firmware for the ZEMT Riro.";
    }
    void aDamagedImageLeavesTheFlashAsItWas() {
        QFETCH(QByteArray, damage);
        QFETCH(QString, reason);
        // Flashed through the updater under the same file name, so a damaged file that did reach
        // avrdude would show as an erased or changed part.
        const Bytes old = FlashAWorkingFirmware();
        const QString file = folder_.filePath("abcde.zemt");
        const Bytes image = zemt::testing::FirmwareImage(20480, 8);
        std::string hex = zemt::testing::IntelHex(image);
        // An S1 record whose count of 7 covers two address bytes, the four data bytes of a jmp and
        // the checksum. With the jump at address 0 the program itself is good, and the damage lies
        // in the records put around it.
        const std::string program = zemt::testing::Record("S1", {7, 0, 0, 0x0C, 0x94, 0, 0}, false);
        if (damage.endsWith("checksum")) hex[10 * 44 + 42] = hex[10 * 44 + 42] == '0' ? '1' : '0';
        if (damage == "blank-checksum") hex.insert(0, "\r\n");
        // Rounds half the length down to whole lines, so that no record is broken and the missing
        // end record is the sole damage: 56332 / 2 = 28166 becomes 28160, which is 640 records.
        if (damage == "cut") hex.resize(hex.size() / 2 / 44 * 44);
        if (damage == "beyond") hex = ":020000040004F6\n" + hex;
        if (damage == "html") hex = "<!DOCTYPE html>\n<html><body>Your download will begin shortly</body></html>\n";
        if (damage == "utf8-page") hex = "<!DOCTYPE html>\n<p>\xC2\xA9 2026 ZEMT \xE2\x80\x93 firmware</p>\n";
        // The length is given because the text holds zero bytes, at the first of which a plain C
        // string would end: 2 bytes of byte order mark and 7 characters of 2 bytes make 16.
        if (damage == "utf16-text") hex = std::string("\xFF\xFEh\0e\0l\0l\0o\0\r\0\n\0", 16);
        if (damage == "all-ff") hex.assign(20480, '\xFF');
        if (damage == "all-zero") hex.assign(20480, '\0');
        // The S5 record states a count of 7 where one data record came before it. Its own checksum
        // is right, 0x03 + 0x07 = 0x0A and inverted 0xF5, so the count is what gets refused.
        if (damage == "s5") hex = "S0030000FC\n" + program + "S5030007F5\nS9030000FC\n";
        // A count of 2 leaves a single address byte beside the checksum, where an S9 record needs
        // two. The checksum is right here too.
        if (damage == "short-end") hex = "S0030000FC\n" + program + "S90200FD\n";
        // Without its first two bytes the program slides down, and address 0 no longer holds the
        // opcode of the jump. The records are well formed, so nothing but the check of the vector
        // can refuse the file.
        if (damage == "no-vector") hex = zemt::testing::IntelHex(Bytes(image.begin() + 2, image.end()));
        // The first image's file has to go, since a link cannot be made under a name that exists.
        QFile::remove(file);
        if (damage == "elf")
            QVERIFY(QFile::link("/bin/true", file));
        else
            std::ofstream(file.toLocal8Bit().toStdString(), std::ios::binary) << hex;
        Form1 form;
        // No stage line stands between the start and the verdict: the file was refused before any
        // writing began.
        QCOMPARE(Update(form), (QStringList{"Plese do NOT disconnect ZEMT Riro!", "Start updating...",
                                            "Firmware update: Faild!", reason,
                                            "Nothing was written: the device still holds its old firmware. Ask for "
                                            "the file again."}));
        QVERIFY(BarIsRed(form));
        QCOMPARE(Find<QProgressBar>(form, "ProgressBar1")->value(), 0);
        QCOMPARE(Flash(), Flashed(old));
    }

    // The flash that avrdude itself leaves from a file, run on it directly,
    // as the updater never runs it.
    Bytes FlashedByAvrdudeItself(const QString& name) {
        // Removes the updater's result first, so that the bytes returned can only be avrdude's own
        // work.
        QFile::remove(FlashPath());
        qputenv("ZEMT_USBASP_FAULT", "");
        QProcess avrdude;
        // No format is named behind the file, so avrdude has to recognise it by itself.
        avrdude.start("avrdude", {"-q", "-q", "-p", "m2560", "-c", "usbasp", "-P", "usb", "-U", "flash:w:" + name});
        // A run that fails or takes over a minute gives empty contents, which never equal a full
        // flash, so the caller's comparison fails.
        if (!avrdude.waitForFinished(60000) || avrdude.exitCode() != 0) return {};
        return Flash();
    }

    // Every good file flashes exactly its image, in whatever form it came:
    // avrdude gets the image the updater read, never the file. Where
    // avrdude can read the file itself, it reads it to the same flash.
    void everyGoodFileFlashesExactlyItsImage_data() {
        using zemt::testing::IntelHex;
        using zemt::testing::SRecords;
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("avrdudeReadsItAlike");
        // The test builds this image again to compare with, so size and seed must be the same in
        // both places.
        const Bytes image = zemt::testing::FirmwareImage(20480, 31);
        const auto bytes = [](const std::string& text) { return QByteArray(text.data(), qsizetype(text.size())); };
        const std::string hex = IntelHex(image);
        std::string crlf;
        for (const char c : hex) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        QTest::newRow("HEX, 16-byte records") << bytes(hex) << true;
        QTest::newRow("HEX, 32-byte records") << bytes(IntelHex(image, 32)) << true;
        // The longest record that fits 255 characters: 1 + 8 + 244 + 2 = 255. One data byte more
        // makes 257.
        QTest::newRow("HEX, 122-byte records") << bytes(IntelHex(image, 122)) << true;
        QTest::newRow("HEX, 123-byte records") << bytes(IntelHex(image, 123)) << false;  // lines over 255 characters
        QTest::newRow("HEX, 255-byte records") << bytes(IntelHex(image, 255)) << false;
        QTest::newRow("HEX with CR LF") << bytes(crlf) << true;
        QTest::newRow("HEX with a DOS end-of-file byte") << bytes(crlf + "\x1A") << true;
        QTest::newRow("HEX behind a UTF-8 byte order mark") << bytes("\xEF\xBB\xBF" + hex) << false;
        // The byte order mark goes in front as a character of its own, and the row takes the
        // string's memory as it is, two bytes for each UTF-16 unit.
        QString utf16 = "\uFEFF" + QString::fromStdString(crlf);
        QTest::newRow("HEX in UTF-16, as PowerShell writes it")
            << QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2) << false;
        QTest::newRow("S1, 16 data bytes") << bytes(SRecords(image, 1, 16)) << true;
        QTest::newRow("S1, 250 data bytes") << bytes(SRecords(image, 1, 250)) << false;
        QTest::newRow("S2, 250 data bytes") << bytes(SRecords(image, 2, 250)) << false;
        QTest::newRow("S3, 250 data bytes") << bytes(SRecords(image, 3, 250)) << false;
        const QByteArray raw(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
        QTest::newRow("raw binary") << raw << true;
        // 0x1A ends a DOS text, but in a program it is a byte like any other.
        QTest::newRow("raw binary ending in 0x1A") << raw + "\x1A" << true;
        QTest::newRow("raw binary ending in 0x1A, CR and LF") << raw + "\x1A\r\n" << true;
    }
    void everyGoodFileFlashesExactlyItsImage() {
        QFETCH(QByteArray, file);
        QFETCH(bool, avrdudeReadsItAlike);
        // A raw binary is its own image; every other form spells this one.
        Bytes image = zemt::testing::FirmwareImage(20480, 31);
        // Goes by the row's name, so a row for a raw file must begin with "raw". Its extra 0x1A,
        // CR and LF then count as part of the image.
        if (QByteArray(QTest::currentDataTag()).startsWith("raw")) image.assign(file.begin(), file.end());
        // Puts another image on the part first, so that a run that wrote nothing cannot pass.
        FlashAWorkingFirmware();
        {
            // The block closes the file before the click; otherwise some of its bytes could still
            // be in the buffer.
            QFile out(folder_.filePath("abcde.zemt"));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(file);
        }
        Form1 form;
        QCOMPARE(Update(form).last(), QStringLiteral("Done!"));
        QCOMPARE(Flash(), Flashed(image));
        // Comes last because it deletes the flash that the line above compares.
        if (avrdudeReadsItAlike) QCOMPARE(FlashedByAvrdudeItself("abcde.zemt"), Flashed(image));
    }

    // An AVR program as avr-gcc makes it, code and initialised data: the
    // flash holds what avr-objcopy takes out of it, as avrdude itself writes
    // it; the object file before linking is refused.
    void anElfFromAvrGccFlashesItsCodeAndData() {
        QVERIFY2(!QStandardPaths::findExecutable("avr-gcc").isEmpty(), "Debian's gcc-avr is needed");
        // The array has initial values, so it lands in .data, which is used in RAM but stored in
        // flash behind the code. A reader that took only the code would lose it.
        std::ofstream(folder_.filePath("main.c").toStdString())
            << "#include <avr/io.h>\n"
               "volatile unsigned char counts[64] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};\n"
               "int main(void) { DDRB = 0xFF; for (;;) for (unsigned char k = 0; k < 64; ++k) PORTB = counts[k]++; }\n";
        const auto run = [&](const QString& program, const QStringList& arguments) {
            QProcess process;
            process.setWorkingDirectory(folder_.path());
            process.start(program, arguments);
            return process.waitForFinished(60000) && process.exitCode() == 0;
        };
        QVERIFY(run("avr-gcc", {"-mmcu=atmega2560", "-Os", "-o", "riro.zemt", "main.c"}));
        // With -c the compiler stops before linking, which gives an ELF file without final
        // addresses.
        QVERIFY(run("avr-gcc", {"-mmcu=atmega2560", "-Os", "-c", "-o", "object.zemt", "main.c"}));
        // Raw output is laid out by load address, so .data follows .text just as it must in the
        // flash.
        QVERIFY(run("avr-objcopy", {"-O", "binary", "-j", ".text", "-j", ".data", "riro.zemt", "riro.bin"}));
        QFile binary(folder_.filePath("riro.bin"));
        QVERIFY(binary.open(QIODevice::ReadOnly));
        const QByteArray program = binary.readAll();
        const Bytes image(program.begin(), program.end());
        // The array alone takes 64 bytes, so a longer image shows that code came out as well.
        QVERIFY(image.size() > 64);

        FlashAWorkingFirmware();
        QFile::remove(folder_.filePath("abcde.zemt"));
        Form1 form;
        Pick(form, "Firmware v. riro");
        QCOMPARE(Update(form).last(), QStringLiteral("Done!"));
        QCOMPARE(Flash(), Flashed(image));
        QCOMPARE(FlashedByAvrdudeItself("riro.zemt"), Flashed(image));

        // Taken after avrdude's own run, which left the same program on the part; the refusal
        // below must not change a byte of it.
        const Bytes before = Flash();
        Pick(form, "Firmware v. object");
        const QStringList refused = Update(form);
        QVERIFY2(refused.contains("The firmware file object.zemt is damaged: it is an ELF file but not a finished "
                                  "program (an object file, a library or a core dump, perhaps)."),
                 qPrintable(refused.join(" | ")));
        QCOMPARE(Flash(), before);
        // cleanup() removes only the .zemt files.
        QFile::remove(folder_.filePath("main.c"));
    }

    // The file changes after the click, while avrdude works: the image
    // flashed is the one read at the click.
    void aFileChangedDuringTheFlashChangesNothing() {
        const Bytes image = MakeFirmware("abcde.zemt", 41);
        Form1 form;
        // Fires while Update() is still running: 80 pages of 256 bytes at 8 ms each take at least
        // 0.64 s to write, so 300 ms falls before the end of the run.
        QTimer::singleShot(300, &form, [&] {
            std::ofstream(folder_.filePath("abcde.zemt").toStdString())
                << zemt::testing::IntelHex(zemt::testing::FirmwareImage(20480, 42));
        });
        QCOMPARE(Update(form).last(), QStringLiteral("Done!"));
        // Compares with the image of seed 41; a second read of the file would have brought in seed
        // 42.
        QCOMPARE(Flash(), Flashed(image));
        // Nothing of the run is left in the temporary folder.
        QVERIFY(QDir(temporary_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void avrdudeMissingFromPathSaysWhereItLooked() {
        MakeFirmware("abcde.zemt", 1);
        // Replaces the whole PATH, the emulation's folder included. It is put back right after the
        // run, before a comparison can leave the function.
        qputenv("PATH", "/nonexistent/bin");  // nothing there to run
        Form1 form;
        const QStringList lines = Update(form);
        qputenv("PATH", QByteArray(ZEMT_USBASP_BIN_DIR) + ":" + previousPath_);
        QCOMPARE(lines,
                 (QStringList{"Plese do NOT disconnect ZEMT Riro!", "Start updating...", "Firmware update: Faild!",
                              "avrdude could not be started: it is in none of the folders of PATH "
                              "(/nonexistent/bin)",
                              "Nothing was written. The updater needs avrdude: install it as the README "
                              "explains, then run the update again."}));
        QVERIFY(Flash().empty());  // avrdude never reached the programmer
    }

    // The updater started as from a terminal, in a process group of its own;
    // a hang-up of that terminal, or a SIGTERM, arrives in the middle of the write.
    void aSignalMidWriteLetsTheFlashFinishThenTheProgramEnds_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("toTheGroup");
        QTest::newRow("terminal hang-up") << int(SIGHUP) << true;
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("Ctrl+C") << int(SIGINT) << true;
    }
    void aSignalMidWriteLetsTheFlashFinishThenTheProgramEnds() {
        QFETCH(int, signalNumber);
        QFETCH(bool, toTheGroup);
        const Bytes image = MakeFirmware("abcde.zemt", 21, 32768);
        QProcess updater;
        updater.setChildProcessModifier([] { setpgid(0, 0); });
        QElapsedTimer clock;
        clock.start();
        StartClickedUpdater(updater);
        QTRY_VERIFY_WITH_TIMEOUT(MidWrite(image), 10000);
        QTest::qWait(500);
        const pid_t pid = pid_t(updater.processId());
        QCOMPARE(kill(toTheGroup ? -pid : pid, signalNumber), 0);
        QVERIFY(updater.waitForFinished(30000));
        QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
        QCOMPARE(updater.exitCode(), 0);
        QCOMPARE(Flash(), Flashed(image));
        QVERIFY(clock.elapsed() > 4000);  // it waited for the write and the verification
    }

    // The window killed mid-flash (SIGKILL: nothing of it is cleaned up)
    // and a new one started at once. avrdude runs on and keeps its folder
    // and the computer's one update: the new window's start leaves the
    // folder alone, and its click starts nothing. avrdude ends by itself,
    // the settings checked and the fuse put back; then the click updates.
    void aWindowKilledMidFlashLeavesItsAvrdudeToFinish() {
        const Bytes image = MakeFirmware("abcde.zemt", 22, 32768);
        const Bytes settings = Settings(7);
        PutEeprom(settings);
        QProcess updater;
        StartClickedUpdater(updater);
        QTRY_VERIFY_WITH_TIMEOUT(MidWrite(image), 10000);
        QCOMPARE(HighFuse(), uint8_t(0xD0));  // EESAVE set before the erase
        updater.kill();
        QVERIFY(updater.waitForFinished(5000));

        Form1 form;
        QCOMPARE(Update(form), (QStringList{"Another update is running on this computer: wait for its verdict, then "
                                            "click Update ZEMT Riro again. Nothing was started."}));
        // Its folder was kept: the check needs the settings handed in it.
        QTRY_COMPARE_WITH_TIMEOUT(HighFuse(), uint8_t(0xD8), 20000);
        zemt::PosixUpdateClaims claims;
        QTRY_VERIFY_WITH_TIMEOUT(claims.TryClaim() != nullptr, 10000);
        QCOMPARE(Flash(), Flashed(image));
        QCOMPARE(Eeprom(), settings);
        QCOMPARE(Update(form).last(), QStringLiteral("Done!"));
        QCOMPARE(Eeprom(), settings);
        QCOMPARE(HighFuse(), uint8_t(0xD8));
    }

    // One form takes a failure, a success and another failure, so a verdict or a reason kept from
    // the run before would show up in the next.
    void threeRunsInOneWindowEachGetTheirOwnVerdict() {
        const Bytes image = MakeFirmware("abcde.zemt", 3);
        Form1 form;
        QVERIFY(Update(form, "notarget").contains("Firmware update: Faild!"));
        QCOMPARE(Update(form).last(), QStringLiteral("Done!"));
        // Has to stand before the third run, whose fault changes a byte of the flash.
        QCOMPARE(Flash(), Flashed(image));
        const QStringList third = Update(form, "verify");
        QVERIFY(!third.contains("Done!"));
        QVERIFY(third.contains("avrdude do_op() error: verification mismatch"));
    }

    void theFilePickedIsTheFileFlashed_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("long name") << "firmware-2.1.zemt";
        QTest::newRow("name with a blank") << "my image.zemt";
        QTest::newRow("upper case") << "RIRO.ZEMT";
    }
    void theFilePickedIsTheFileFlashed() {
        QFETCH(QString, name);
        // This file and the next are decoys with images of their own, so the flash tells which of
        // the three files was used.
        MakeFirmware("abcde.zemt", 10);
        MakeFirmware("firmw.zemt", 11);  // what the first five characters would have named
        const Bytes image = MakeFirmware(name, 12);
        Form1 form;
        // Takes off the five characters of ".zemt" in either case: "firmware-2.1.zemt" is listed
        // as "Firmware v. firmware-2.1".
        Pick(form, "Firmware v. " + name.left(name.size() - 5));
        QCOMPARE(Update(form).last(), QStringLiteral("Done!"));
        QCOMPARE(Flash(), Flashed(image));
    }

    // The device's settings survive an update byte for byte, and the high
    // fuse ends as it was: where the erase would take them (EESAVE
    // unprogrammed, as boards ship) EESAVE is set first, the settings are
    // checked after the flash and the fuse put back; a chip that keeps them
    // and an erased EEPROM get the flash alone, and a locked part has its
    // reset said before the erase.
    void theDevicesSettingsSurviveTheUpdate_data() {
        QTest::addColumn<QByteArray>("highFuse");
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<QByteArray>("eeprom");          // "settings", "one byte" or "blank"
        QTest::addColumn<QStringList>("settingsLines");  // between the read and the flash's write
        QTest::addColumn<bool>("eesaveSet");
        QTest::newRow("EESAVE unprogrammed") << QByteArray("D8") << QByteArray("FF") << QByteArray("settings")
                                             << QStringList{kSettingsStay.arg("264 bytes"), kSettingEesave} << true;
        QTest::newRow("settings of one byte") << QByteArray("D8") << QByteArray("FF") << QByteArray("one byte")
                                              << QStringList{kSettingsStay.arg("1 byte"), kSettingEesave} << true;
        QTest::newRow("EESAVE programmed")
            << QByteArray("D0") << QByteArray("FF") << QByteArray("settings") << QStringList{kChipKeeps} << false;
        QTest::newRow("an erased EEPROM")
            << QByteArray("D8") << QByteArray("FF") << QByteArray("blank") << QStringList{} << false;
        QTest::newRow("a locked part") << QByteArray("D8") << QByteArray("FC") << QByteArray("settings")
                                       << QStringList{"The device is locked, so its settings cannot be read: this "
                                                      "update resets them to the firmware's defaults."}
                                       << false;
    }
    void theDevicesSettingsSurviveTheUpdate() {
        QFETCH(QByteArray, highFuse);
        QFETCH(QByteArray, lock);
        QFETCH(QByteArray, eeprom);
        QFETCH(QStringList, settingsLines);
        QFETCH(bool, eesaveSet);
        const Bytes image = MakeFirmware("abcde.zemt", 13);
        const Bytes settings = eeprom == "blank"      ? Bytes(4096, 0xFF)
                               : eeprom == "one byte" ? OneByteSettings()
                                                      : Settings(3);
        PutEeprom(settings);
        qputenv("ZEMT_USBASP_HIGH_FUSE", highFuse);
        qputenv("ZEMT_USBASP_LOCK", lock);
        Form1 form;
        QStringList expected =
            QStringList{"Plese do NOT disconnect ZEMT Riro!", "Start updating...", kReadingSettings} + settingsLines +
            QStringList{"Writing firmware (20480 bytes):", "Verifying ..."};
        if (eesaveSet) expected += {kChecked, kPutBack};
        QCOMPARE(WithoutCopyLine(Update(form)), expected + QStringList{"Done!"});
        QCOMPARE(Flash(), Flashed(image));
        // A locked part's chip erase takes its settings; every other keeps them.
        QCOMPARE(Eeprom(), lock == "FC" ? Bytes(4096, 0xFF) : settings);
        QCOMPARE(HighFuse(), uint8_t(highFuse.toUInt(nullptr, 16)));
    }

    // Two windows on one computer: while the first updates, the second's
    // click starts nothing and says why; after the first's verdict, the
    // second's click updates.
    void aSecondWindowStartsNothingWhileTheFirstUpdates() {
        const Bytes image = MakeFirmware("abcde.zemt", 17);
        Form1 first, second;
        const QString another = QStringLiteral(
            "Another update is running on this computer: wait for its verdict, then click Update ZEMT Riro again. "
            "Nothing was started.");
        QStringList secondLines;
        QTimer::singleShot(300, &second, [&] { secondLines = Update(second); });
        QCOMPARE(Update(first).last(), QStringLiteral("Done!"));
        QCOMPARE(secondLines, QStringList{another});
        QCOMPARE(Update(second).last(), QStringLiteral("Done!"));
        QCOMPARE(Flash(), Flashed(image));
    }

    // A fuse write that the part refuses stops the update before the erase.
    void aRefusedFuseWriteWritesNothing() {
        const Bytes old = FlashAWorkingFirmware();
        MakeFirmware("abcde.zemt", 16);
        PutEeprom(Settings(2));
        Form1 form;
        const QStringList lines = Update(form, "refuse-fuse-write");
        QCOMPARE(lines.mid(lines.size() - 5),
                 (QStringList{kSettingEesave, "Firmware update: Faild!", "avrdude do_op() error: verification mismatch",
                              "Run the update again. If it fails again, send the newest support log to support (the "
                              "README tells where it is).",
                              kNothingWritten}));
        QCOMPARE(Flash(), Flashed(old));
        QCOMPARE(Eeprom(), Settings(2));
        QCOMPARE(HighFuse(), uint8_t(0xD8));
    }

    // A pull-out at each stage of an update that keeps the settings gives
    // that stage's verdict, and the settings never leave the device. After
    // one that came after the fuse run, the failure says they are safe; the
    // next update in the same window puts the fuse back, and one in a new
    // window (another computer, with nothing of this one's) leaves it as found.
    void aPullOutAtEveryStageLosesNoSettings_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("lastStage");
        QTest::addColumn<QString>("nextStep");
        QTest::addColumn<bool>("sameWindow");
        const QString lost =
            "The connection to the programmer was lost: plug the programmer in again and run the "
            "update again. The device will not start until an update says \"Done!\".";
        const QString afterTheFlash =
            "Plug the programmer in again if it is out, and run the update again in this window: it checks the "
            "settings and puts the fuse back.";
        QTest::newRow("reading the settings")
            << QByteArray("unplug-eeprom-read:1024") << kReadingSettings
            << "The connection to the programmer was lost: plug the programmer in again and run the update again."
            << true;
        for (const bool same : {true, false}) {
            const QByteArray window = same ? " in the same window" : ", then a new window";
            QTest::newRow("writing the flash" + window)
                << QByteArray("unplug-write:30") << "Writing firmware (20480 bytes):" << lost << same;
            QTest::newRow("checking the settings" + window)
                << QByteArray("unplug-eeprom-verify:100") << kChecked << afterTheFlash << same;
        }
        QTest::newRow("verifying the flash") << QByteArray("unplug-read:10") << "Verifying ..." << lost << true;
    }
    void aPullOutAtEveryStageLosesNoSettings() {
        QFETCH(QByteArray, fault);
        QFETCH(QString, lastStage);
        QFETCH(QString, nextStep);
        QFETCH(bool, sameWindow);
        qputenv("ZEMT_USBASP_PAGE_DELAY_MS", "0");  // 7.1 prints 41,000 lines after a pull-out mid-write
        const Bytes old = FlashAWorkingFirmware();
        const Bytes settings = Settings(4);
        PutEeprom(settings);
        const Bytes image = MakeFirmware("abcde.zemt", 14);
        auto form = std::make_unique<Form1>();
        const QStringList failed = Update(*form, fault.constData());
        const int verdict = int(failed.indexOf("Firmware update: Faild!"));
        QVERIFY2(verdict > 0, qPrintable(failed.join(" | ")));
        QCOMPARE(failed.count(lastStage), 1);
        QVERIFY2(failed.indexOf(lastStage) < verdict, qPrintable(failed.join(" | ")));
        QCOMPARE(failed.value(verdict + 2), nextStep);
        const bool beforeTheFuse = lastStage == kReadingSettings;
        if (beforeTheFuse) {
            QCOMPARE(failed.last(), kNothingWritten);
            QCOMPARE(Flash(), Flashed(old));
        } else {
            QCOMPARE(failed.last(), kSafe);
        }
        QCOMPARE(Eeprom(), settings);
        QCOMPARE(HighFuse(), uint8_t(beforeTheFuse ? 0xD8 : 0xD0));

        if (!sameWindow) {
            form.reset();
            form = std::make_unique<Form1>();
        }
        const QStringList again = Update(*form);
        qputenv("ZEMT_USBASP_PAGE_DELAY_MS", "8");
        QCOMPARE(again.last(), QStringLiteral("Done!"));
        QCOMPARE(again.contains(kChipKeeps), !beforeTheFuse && !sameWindow);
        QCOMPARE(Flash(), Flashed(image));
        QCOMPARE(Eeprom(), settings);
        // Put back by the window that set it; else left as found.
        QCOMPARE(HighFuse(), uint8_t(sameWindow || beforeTheFuse ? 0xD8 : 0xD0));
    }
};

QTEST_MAIN(RealAvrdudeTest)
#include "real_avrdude_test.moc"
