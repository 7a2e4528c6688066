// Whole-process figures of the updater, each measured side by side with its
// baseline in the same run, printed as Markdown table rows:
//   production N   N runs in one window: the last runs against the first
//   production-core N  the same runs through the core alone, for its memory
//   throughput     64 MiB through the capture against cat to /dev/null
//   capture        the same capture alone, ten times, for a profiler: wall,
//                  user and system time of each
//   idle           the window's CPU time while a child writes one byte a second
//   overhead       a paced avrdude stand-in through the window against a shell pipe
//   runaway        64 MiB of output and a 1 MB line through the window: memory,
//                  time against a 10 KB line, and how long the window goes unanswered
//   a11y           how long a screen reader's request waits for an answer, idle
//                  and during an update whose avrdude is silent
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "intel_hex.h"
#include "run_reader.h"
#include "test_support.h"
#include "qt/form1.h"
#include "run/run_and_capture.h"

extern char** environ;

namespace zemt {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The peak resident size since the last reset (VmHWM), and its reset: Linux
// sets the peak back to the current size on "5" in clear_refs.
void ResetPeakKilobytes() { std::ofstream("/proc/self/clear_refs") << "5"; }
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// How often this thread has been put to sleep and woken, voluntarily or
// not: its context switches.
long ThreadWakeUps() {
    std::ifstream status("/proc/thread-self/status");
    std::string line;
    long switches = 0;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            switches += std::stol(line.substr(line.find(':') + 1));
    return switches;
}

using testing::ReadAll;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Row(const char* figure, const std::string& measure, double value, const char* unit, const char* goal) {
    std::printf("| %s | %s | %.3f%s | %s |\n", figure, measure.c_str(), value, unit, goal);
}

// Wall time of a shell command line (the baselines).
double TimeShell(const std::string& commandLine) {
    const auto start = Clock::now();
    pid_t pid = 0;
    const char* argv[] = {"/bin/sh", "-c", commandLine.c_str(), nullptr};
    posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
    int status = 0;
    waitpid(pid, &status, 0);
    return SecondsSince(start);
}

using HeldBar = testing::FakeBar;
using NoPump = testing::FakePump;
using NullField = testing::FakeField;
using NullStatusLog = testing::FakeStatusLog;

// A window in a folder with one firmware file, the stand-in avrdude first on PATH.
struct WindowInFolder {
    WindowInFolder() {
        std::ofstream((folder.path() + "/abcde.zemt").toStdString()) << testing::kGoodImage;
        QDir::setCurrent(folder.path());
        qputenv("PATH", QByteArray(ZEMT_STAND_IN_DIR) + ":" + qgetenv("PATH"));
        form = std::make_unique<Form1>();
        form->show();
    }
    double Run() {
        const auto start = Clock::now();
        form->Behaviour().OnButton1Click();
        return SecondsSince(start);
    }
    // The first run of another window in the same folder, which then closes.
    double FirstRunOfANewWindow() {
        Form1 fresh;
        fresh.show();
        const auto start = Clock::now();
        fresh.Behaviour().OnButton1Click();
        return SecondsSince(start);
    }
    QTemporaryDir folder;
    std::unique_ptr<Form1> form;
};

void Production(int runs) {
    qputenv("STAND_IN_FIXTURE", ZEMT_FIXTURE_DIR "/7.1-ok.txt");
    WindowInFolder window;
    // The window's last runs are timed in turn with the first run of as many
    // new windows: the machine's pace drifts by a fifth over the seconds
    // between a line's first and last runs, and runs side by side share it.
    const int sideBySide = std::min(50, runs / 4);
    const int aging = runs - sideBySide;
    long residentAfterFirst = 0;
    const long peakBefore = ResidentKilobytes();
    for (int k = 0; k < aging; ++k) {
        window.Run();
        if (k == 9) residentAfterFirst = ResidentKilobytes();
    }
    const long residentAfterLast = ResidentKilobytes();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::vector<double> firstRuns, lastRuns;
    for (int k = 0; k < sideBySide; ++k) {
        firstRuns.push_back(window.FirstRunOfANewWindow());
        lastRuns.push_back(window.Run());
    }
    const double first = Median(firstRuns), last = Median(lastRuns);
    // The stand-in prints its fixture as it stands: that is each run's raw text.
    const double textPerRun = static_cast<double>(ReadAll(ZEMT_FIXTURE_DIR "/7.1-ok.txt").size());
    const double growthPerRun = (residentAfterLast - residentAfterFirst) * 1024.0 / std::max(aging - 10, 1);
    Row("2 production line",
        "run " + std::to_string(runs) + " / run 1 (medians of " + std::to_string(sideBySide) +
            " in turn: the window's last runs, and the first runs of new windows)",
        last / first, "x", "<= 1.2x");
    Row("2 production line", "memory per run / raw text per run", growthPerRun / textPerRun, "x", "<= 1.6x");
    std::printf("| 2 production line | run 1, run %d (median) | %.1f ms, %.1f ms | |\n", runs, first * 1000,
                last * 1000);
    std::printf(
        "| 2 production line | resident before, after 10 runs, after %d runs, peak | %ld, %ld, %ld, %ld KiB | |\n",
        aging, peakBefore, residentAfterFirst, residentAfterLast, usage.ru_maxrss);
    std::printf("| 2 production line | raw text per run, memory growth per run | %.0f B, %.0f B | |\n", textPerRun,
                growthPerRun);
}

// The same line of runs through the core alone: what the model keeps per run.
void ProductionModelOnly(int runs) {
    qputenv("STAND_IN_FIXTURE", ZEMT_FIXTURE_DIR "/7.1-ok.txt");
    RawLog log;
    NullField lineIndex, barField;
    HeldBar bar;
    NullStatusLog status;
    PosixChildLauncher launcher;
    NoPump pump;
    const std::vector<Text> command = {std::string(ZEMT_STAND_IN_DIR) + "/avrdude"};
    long residentAfterFirst = 0;
    for (int k = 0; k < runs; ++k) {
        RunAndCapture(command, {}, RunControls{log, lineIndex, barField, bar, status}, {},
                      RunServices{.launcher = launcher, .pump = pump, .purpose = RunPurpose::Flash({})});
        if (k == 9) residentAfterFirst = ResidentKilobytes();
    }
    const double growthPerRun = (ResidentKilobytes() - residentAfterFirst) * 1024.0 / (runs - 10);
    Row("2 production line", "core alone: memory per run / raw text per run",
        growthPerRun / (static_cast<double>(log.Size()) / runs), "x", "grows with the text kept only");
}

// The reader and the writer of a pipe on two CPUs of their own, on both
// sides of a comparison. Left to the scheduler, they share one CPU in some
// runs and not in others, which moves a run's time by a third either way.
class TwoCpus {
public:
    TwoCpus() {
        sched_getaffinity(0, sizeof before_, &before_);
        for (int cpu = 0; cpu < CPU_SETSIZE && writer_ < 0; ++cpu) {
            if (!CPU_ISSET(cpu, &before_)) continue;
            if (reader_ < 0)
                reader_ = cpu;
            else
                writer_ = cpu;
        }
        if (writer_ < 0) return;  // one CPU: nothing to place
        cpu_set_t reader;
        CPU_ZERO(&reader);
        CPU_SET(reader_, &reader);
        sched_setaffinity(0, sizeof reader, &reader);
    }
    ~TwoCpus() { sched_setaffinity(0, sizeof before_, &before_); }
    TwoCpus(const TwoCpus&) = delete;
    TwoCpus& operator=(const TwoCpus&) = delete;

    // The writer's command, run on the other CPU; the reader is this process
    // and what it starts.
    std::vector<Text> Writer(std::vector<Text> command) const {
        if (writer_ >= 0) command.insert(command.begin(), {"taskset", "-c", std::to_string(writer_)});
        return command;
    }
    std::string WriterLine(const std::string& commandLine) const {
        return writer_ >= 0 ? "taskset -c " + std::to_string(writer_) + " " + commandLine : commandLine;
    }
    std::string Placement() const {
        return writer_ >= 0 ? "writer on CPU " + std::to_string(writer_) + ", reader on CPU " + std::to_string(reader_)
                            : "one CPU";
    }

private:
    cpu_set_t before_{};
    int reader_ = -1, writer_ = -1;
};

void Throughput(bool profileOnly) {
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/output.txt").toStdString();
    const std::string fixture = ReadAll(ZEMT_FIXTURE_DIR "/7.1-ok.txt");
    constexpr size_t kBytes = 64u << 20;
    {
        std::ofstream out(path, std::ios::binary);
        for (size_t written = 0; written < kBytes; written += fixture.size()) out << fixture;
    }
    // The raw log draws on the same large memory as the window's.
    PosixLargeMemory largeMemory;
    const TwoCpus cpus;
    const auto capture = [&](bool withView) {
        RawLog log(RawLog::kDefaultBlockSize, &largeMemory);
        RawLogLines lines(RawLogView::kViewLineCount);
        QtRawLogView view(&lines);
        if (withView) log.SetView(&view);
        NullField lineIndex, barField;
        HeldBar bar;
        NullStatusLog status;
        PosixChildLauncher launcher;
        NoPump pump;
        const auto start = Clock::now();
        RunAndCapture(cpus.Writer({"cat", path}), {}, RunControls{log, lineIndex, barField, bar, status}, {},
                      RunServices{.launcher = launcher, .pump = pump, .purpose = RunPurpose::Flash({})});
        return SecondsSince(start);
    };
    // What the capture is made of, apart: the output model and the
    // interpreter over the same bytes in the same reads, without a pipe.
    std::string bytes;
    while (bytes.size() < kBytes) bytes += fixture;
    const auto modelAlone = [&] {
        RawLog log(RawLog::kDefaultBlockSize, &largeMemory);
        bench::RunReader reader(log);
        const auto start = Clock::now();
        for (size_t at = 0; at < bytes.size(); at += kChunkCapacity) {
            log.Append(bytes.data() + at, std::min(kChunkCapacity, bytes.size() - at));
            reader.Pass();
        }
        return SecondsSince(start);
    };
    if (profileOnly) {  // no baselines: a profile shows the capture alone
        for (int k = 0; k < 10; ++k) {
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            const double wall = capture(false);
            getrusage(RUSAGE_SELF, &after);
            const auto seconds = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
            std::printf("%.3f s: user %.3f s, system %.3f s\n", wall,
                        seconds(after.ru_utime) - seconds(before.ru_utime),
                        seconds(after.ru_stime) - seconds(before.ru_stime));
        }
        return;
    }
    // Each measured nine times, in turn. The machine's pace drifts by a
    // third between stretches of a second: the goal's ratio is the median of
    // each round's own ratio, the capture against the dd right before it.
    // A round before them goes uncounted: it warms the programs, the file's
    // pages and the heap for both sides alike.
    constexpr int kRounds = 9;
    std::vector<double> cats, catPipes, catDds, models, alones, ratios, composed;
    const std::string writer = cpus.WriterLine("cat '" + path + "'");
    // The same bytes through a pipe in the capture's own reads of 2400 bytes.
    const std::string catDdLine = writer + " | dd bs=2400 of=/dev/null status=none";
    TimeShell(catDdLine);
    capture(false);
    for (int round = 0; round < kRounds; ++round) {
        cats.push_back(TimeShell(writer + " > /dev/null"));
        catPipes.push_back(TimeShell(writer + " | cat > /dev/null"));
        catDds.push_back(TimeShell(catDdLine));
        models.push_back(capture(false));
        alones.push_back(modelAlone());
        ratios.push_back(catDds.back() / models.back());
        composed.push_back(models.back() / (catDds.back() + alones.back()));
    }
    const double cat = Median(cats), catPipe = Median(catPipes), catDd = Median(catDds), model = Median(models);
    const std::string rounds = std::to_string(kRounds) + " rounds";
    // One thread reads, then interprets: the capture can at best take the
    // pipe's time plus the model's. The goal is how close it comes to that.
    Row("3 capture throughput",
        "capture / (cat | dd bs=2400 to /dev/null + model and interpreter alone, without a pipe) (median of the " +
            rounds + ")",
        Median(composed), "x", "<= 1.1x");
    const auto [fewest, most] = std::minmax_element(composed.begin(), composed.end());
    std::printf("| 3 capture throughput | the same, lowest and highest of the %s | %.3fx, %.3fx | |\n", rounds.c_str(),
                *fewest, *most);
    Row("3 capture throughput",
        "capture (model + interpreter) / cat | dd bs=2400 to /dev/null (median of the " + rounds + ")", Median(ratios),
        "x", "(reported)");
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("| 3 capture throughput | the same, lowest and highest of the %s (%s) | %.3fx, %.3fx | |\n",
                rounds.c_str(), cpus.Placement().c_str(), *lowest, *highest);
    Row("3 capture throughput", "capture (model + interpreter) / cat | cat to /dev/null", catPipe / model, "x",
        "(reported)");
    Row("3 capture throughput", "capture (model + interpreter) / cat to /dev/null", cat / model, "x", "(reported)");
    const double view = capture(true);
    Row("3 capture throughput", "capture with the Qt view / cat to /dev/null", cat / view, "x", "(reported)");
    std::printf(
        "| 3 capture throughput | 64 MiB (medians; the view's one run): cat, cat \\| cat, cat \\| dd bs=2400, capture, "
        "model and interpreter alone, capture with view | "
        "%.3f s, %.3f s, %.3f s, %.3f s, %.3f s, %.3f s | |\n",
        cat, catPipe, catDd, model, Median(alones), view);
}

void Idle() {
    QTemporaryDir scriptFolder;
    const std::string script = (scriptFolder.path() + "/idle.script").toStdString();
    {
        std::ofstream out(script);
        for (int k = 0; k < 10; ++k) out << "sleep 1000\nout #\n";
    }
    WindowInFolder window;
    // A first, short run loads what a run loads once (the D-Bus library for
    // the dock, say): the figure is the cost of the silent child's time.
    const std::string warmUp = (scriptFolder.path() + "/warm-up.script").toStdString();
    std::ofstream(warmUp) << "out #\n";
    qputenv("STAND_IN_SCRIPT", QByteArray::fromStdString(warmUp));
    window.Run();
    qputenv("STAND_IN_SCRIPT", QByteArray::fromStdString(script));
    // The silent stretch leaves out the run's start and end (the child's
    // start, the status lines, the verdict): from 1.5 s to 9.5 s, read by
    // timers that the run's own wait fires.
    struct Reading {
        double cpu = 0;
        Clock::time_point when;
    } silentFrom, silentTo;
    const auto readAt = [](int milliseconds, Reading& reading) {
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, [&reading] { reading = {CpuSeconds(), Clock::now()}; });
    };
    readAt(1500, silentFrom);
    readAt(9500, silentTo);
    const double cpuBefore = CpuSeconds();
    const long wakeUpsBefore = ThreadWakeUps();
    const double wall = window.Run();
    const long wakeUps = ThreadWakeUps() - wakeUpsBefore;
    const double cpu = CpuSeconds() - cpuBefore;
    qunsetenv("STAND_IN_SCRIPT");
    const double silentWall = std::chrono::duration<double>(silentTo.when - silentFrom.when).count();
    Row("4 idle cost", "window CPU time / wall time, child silent but 1 byte/s, from 1.5 s to 9.5 s of the run",
        (silentTo.cpu - silentFrom.cpu) / silentWall * 100, " %", "<= 0.2 %");
    Row("4 idle cost", "window CPU time / wall time, the whole run of 10 s with its start and end", cpu / wall * 100,
        " %", "(reported)");
    Row("4 idle cost", "wake-ups of the window's thread per second, the whole run", wakeUps / wall, "",
        "<= 12 (the 100 ms cycle: 10)");

    // No run, nothing happening: the window, its programmer watch on the
    // system's libusb included, sleeps in its event loop for 5 s.
    const long restBefore = ThreadWakeUps();
    const auto restFrom = Clock::now();
    QEventLoop rest;
    QTimer::singleShot(5000, Qt::PreciseTimer, &rest, &QEventLoop::quit);
    rest.exec();
    const double restWall = std::chrono::duration<double>(Clock::now() - restFrom).count();
    Row("4 idle cost", "wake-ups of the window's thread per second, no run, the programmer watch on, for 5 s",
        (ThreadWakeUps() - restBefore) / restWall, "", "0 (the timer that ends it: 0.2)");
}

void Overhead() {
    // The recorded run takes 3.93 s; paced to about 5 s.
    qputenv("STAND_IN_FIXTURE", ZEMT_FIXTURE_DIR "/6.3-slow.txt");
    qputenv("STAND_IN_TIMING", ZEMT_FIXTURE_DIR "/6.3-slow.timing");
    qputenv("STAND_IN_PACE", "1.27");
    WindowInFolder window;
    const double shell = TimeShell(std::string(ZEMT_STAND_IN_DIR) + "/avrdude | cat > /dev/null");
    const double through = window.Run();
    Row("5 overhead", "through the window / the tool alone into a pipe", through / shell, "x", "<= 1.02x");
    std::printf("| 5 overhead | tool alone, through the window | %.3f s, %.3f s | |\n", shell, through);
}

// A screen reader's requests reach the window from another thread, as
// Qt's D-Bus connection delivers them: each is a queued call that walks the
// window's accessibility tree. The time from its posting to its answer.
class AccessibilityRequests {
public:
    explicit AccessibilityRequests(QWidget* window) : window_(window) {}
    void Start() {
        thread_ = std::thread([this] {
            while (!stop_) {
                const auto posted = Clock::now();
                QMetaObject::invokeMethod(
                    window_,
                    [this, posted] {
                        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(window_);
                        for (int k = 0; tree && k < tree->childCount(); ++k) tree->child(k)->text(QAccessible::Name);
                        std::lock_guard lock(mutex_);
                        waits_.push_back(SecondsSince(posted) * 1000);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(23));  // out of step with any cycle
            }
        });
    }
    std::vector<double> Stop() {
        stop_ = true;
        thread_.join();
        QCoreApplication::processEvents();
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    QWidget* window_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<double> waits_;
};

void Accessibility() {
    QTemporaryDir scriptFolder;
    const std::string script = (scriptFolder.path() + "/silent.script").toStdString();
    std::ofstream(script) << "sleep 4000\nout avrdude done.  Thank you.\n";
    WindowInFolder window;

    AccessibilityRequests idle(window.form.get());
    idle.Start();
    QEventLoop loop;
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    loop.exec();
    const std::vector<double> idleWaits = idle.Stop();

    qputenv("STAND_IN_SCRIPT", QByteArray::fromStdString(script));
    AccessibilityRequests running(window.form.get());
    running.Start();
    window.Run();
    const std::vector<double> runWaits = running.Stop();
    qunsetenv("STAND_IN_SCRIPT");

    const double idleMedian = Median(idleWaits), runMedian = Median(runWaits);
    const double runLongest = *std::max_element(runWaits.begin(), runWaits.end());
    Row("7 accessibility", "answer to a request mid-run / idle (medians)", runMedian / std::max(idleMedian, 0.001), "x",
        "<= 2x");
    std::printf(
        "| 7 accessibility | answer idle: median, longest; mid-run: median, longest (%zu, %zu requests) | "
        "%.2f ms, %.2f ms; %.2f ms, %.2f ms | mid-run <= 20 ms |\n",
        idleWaits.size(), runWaits.size(), idleMedian, *std::max_element(idleWaits.begin(), idleWaits.end()), runMedian,
        runLongest);
}

// A stand-in fixture of the given bytes, exit status 0.
std::string WriteFixture(const QTemporaryDir& folder, const std::string& name, const std::string& bytes) {
    const std::string path = (folder.path() + "/" + QString::fromStdString(name)).toStdString();
    std::ofstream(path + ".txt", std::ios::binary) << bytes;
    std::ofstream(path + ".exit") << "0\n";
    return path + ".txt";
}

void Runaway() {
    QTemporaryDir fixtures;
    const std::string line = "avrdude: a line of output that never ends in a real update\r\n";
    constexpr size_t kBytes = 64u << 20;
    std::string output;
    output.reserve(kBytes + line.size());
    while (output.size() < kBytes) output += line;
    const std::string flood = WriteFixture(fixtures, "flood", output);
    const size_t floodBytes = output.size();
    output.clear();
    output.shrink_to_fit();

    // The window answers while the flood streams in: the longest gap between
    // two turns of a 10 ms timer.
    WindowInFolder window;
    QElapsedTimer sinceLastTurn;
    qint64 longestGap = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceLastTurn.restart()); });
    qputenv("STAND_IN_FIXTURE", QByteArray::fromStdString(flood));
    ResetPeakKilobytes();
    const long before = ResidentKilobytes();
    turns.start(10);
    sinceLastTurn.start();
    const double floodSeconds = window.Run();
    turns.stop();
    const long after = ResidentKilobytes();
    const long peak = PeakKilobytes();
    const double bytes = static_cast<double>(floodBytes);
    Row("6 runaway output", "window memory growth / text, 64 MiB of output", (after - before) * 1024.0 / bytes, "x",
        "<= 2x");
    // The support log is written at the run's end: the peak shows any copy of the output it makes.
    Row("6 runaway output", "window peak memory growth / text, 64 MiB of output, support log kept",
        (peak - before) * 1024.0 / bytes, "x", "<= 2x");
    Row("6 runaway output", "longest the window went unanswered during 64 MiB", static_cast<double>(longestGap), " ms",
        "<= 200 ms");

    const auto timeLine = [&](size_t length) {
        qputenv("STAND_IN_FIXTURE", QByteArray::fromStdString(WriteFixture(fixtures, "line" + std::to_string(length),
                                                                           std::string(length, '#'))));
        WindowInFolder lineWindow;
        std::vector<double> seconds;
        for (int k = 0; k < 3; ++k) seconds.push_back(lineWindow.Run());
        return Median(seconds);
    };
    const double short10k = timeLine(10'000), long1m = timeLine(1'000'000);
    Row("6 runaway output", "a 1 MB line without a break / a 10 KB line (medians of 3)", long1m / short10k, "x",
        "<= 150x");
    std::printf("| 6 runaway output | 64 MiB run; 10 KB line, 1 MB line | %.2f s; %.1f ms, %.1f ms | |\n", floodSeconds,
                short10k * 1000, long1m * 1000);
    qunsetenv("STAND_IN_FIXTURE");
}

// Whole updates through the window with Debian's avrdude and the emulated
// USBasp at a real one's pace (8 KB/s, 9.6 ms an EEPROM byte), for a 64 KiB
// firmware: on a device with 256 bytes of settings and a serial number at
// 0xFF0, which EESAVE keeps through the erase (a fuse run before the flash,
// the settings checked and the fuse put back after it), against the same
// update on a device whose EEPROM is erased. Taken in turn, three of each.
void Settings() {
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString();
    std::ofstream(path + "/abcde.zemt") << testing::IntelHex(testing::FirmwareImage(64 * 1024, 1));
    QDir::setCurrent(folder.path());
    qputenv("PATH", QByteArray(ZEMT_USBASP_BIN_DIR) + ":" + qgetenv("PATH"));
    qputenv("ZEMT_USBASP_FLASH", QByteArray::fromStdString(path + "/flash.bin"));
    qputenv("ZEMT_USBASP_EEPROM", QByteArray::fromStdString(path + "/eeprom.bin"));
    qputenv("ZEMT_USBASP_PAGE_DELAY_MS", "32");
    qputenv("ZEMT_USBASP_EEPROM_BYTE_MS", "9.6");
    qputenv("ZEMT_USBASP_FUSES", QByteArray::fromStdString(path + "/fuses.bin"));
    Form1 form;
    form.show();
    const auto update = [&](bool settings) {
        std::string eeprom(4096, '\xFF');
        if (settings) {
            for (size_t k = 0; k < 256; ++k) eeprom[k] = static_cast<char>((k * 37 + 11) & 0x7F);
            eeprom.replace(0xFF0, 8, "ZR-00042");
        }
        std::ofstream(path + "/eeprom.bin", std::ios::binary) << eeprom;
        const auto start = Clock::now();
        form.Behaviour().OnButton1Click();
        return SecondsSince(start);
    };
    std::vector<double> kept, erased;
    for (int round = 0; round < 3; ++round) {
        kept.push_back(update(true));
        erased.push_back(update(false));
    }
    Row("9 settings kept",
        "64 KiB firmware, 256 bytes of settings and a serial number kept by EESAVE / an erased EEPROM "
        "(medians of 3, at a real USBasp's pace)",
        Median(kept) / Median(erased), "x", "<= 1.08x");
    std::printf("| 9 settings kept | kept, erased (medians of 3) | %.2f s, %.2f s | |\n", Median(kept), Median(erased));
}

}  // namespace
}  // namespace zemt

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "production")
        zemt::Production(argc > 2 ? std::atoi(argv[2]) : 1000);
    else if (what == "production-core")
        zemt::ProductionModelOnly(argc > 2 ? std::atoi(argv[2]) : 1000);
    else if (what == "throughput")
        zemt::Throughput(false);
    else if (what == "capture")
        zemt::Throughput(true);
    else if (what == "idle")
        zemt::Idle();
    else if (what == "overhead")
        zemt::Overhead();
    else if (what == "runaway")
        zemt::Runaway();
    else if (what == "a11y")
        zemt::Accessibility();
    else if (what == "settings")
        zemt::Settings();
    else {
        std::fprintf(stderr,
                     "usage: window_bench production [N] | throughput | capture | idle | overhead | runaway | a11y | "
                     "settings\n");
        return 2;
    }
    return 0;
}
