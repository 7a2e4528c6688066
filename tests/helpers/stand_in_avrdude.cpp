// A stand-in for avrdude in the tests. It records the arguments it was given
// and writes scripted output, so the tests see exactly what a child does.
//
//   STAND_IN_ARGS=file      write every argument to file, each ended by a NUL byte
//   STAND_IN_SCRIPT=file    lines "out TEXT", "err TEXT" (escapes \n \r \t \\ \0 \xHH),
//                           "sleep MS", "exit N", "signal N", and "stdin", which
//                           reads standard input to its end and writes "stdin: N bytes",
//                           "spawn FILE", which starts a child of its own that writes
//                           its process id into FILE and sleeps (ignoring SIGTERM),
//                           and "ignore-term", after which SIGTERM is ignored
//   STAND_IN_FIXTURE=x.txt  write x.txt and exit with the status in x.exit;
//   STAND_IN_TIMING=file    ... paced by a timing file ("seconds bytes-so-far" per line),
//   STAND_IN_PACE=f         ... its pauses multiplied by f (default 1)
//
// A read of the device's settings (an argument "eeprom:r:FILE:r") is answered
// apart, as a device answers it, whatever the variables above say: each
// "MEMORY:r:FILE:r" gets its file (the high fuse D8, the lock byte FF, the
// EEPROM blank), a progress line is printed, and the exit status is 0.
#include <signal.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <spawn.h>
extern char** environ;
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
        if (count <= 0) std::exit(3);
        done += static_cast<size_t>(count);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\\' || k + 1 == text.size()) {
            out += text[k];
            continue;
        }
        const char code = text[++k];
        switch (code) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '0': out += '\0'; break;
            case 'x':
                out += static_cast<char>(std::stoi(text.substr(k + 1, 2), nullptr, 16));
                k += 2;
                break;
            default: out += code;
        }
    }
    return out;
}

void Sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A child of the stand-in's own, as avrdude might start one: it holds the
// output pipe too.
void SpawnGrandchild(const std::string& pidFile) {
#ifdef _WIN32
    SetEnvironmentVariableA("STAND_IN_GRANDCHILD", pidFile.c_str());
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    char line[] = "stand-in-grandchild";
    if (!CreateProcessA(self, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) std::exit(4);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
#else
    setenv("STAND_IN_GRANDCHILD", pidFile.c_str(), 1);
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("stand-in-grandchild"), nullptr};
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) std::exit(4);
#endif
    // The id is in the file before the script goes on.
    for (int k = 0; k < 500 && ReadFile(pidFile).empty(); ++k) Sleep(0.01);
}

int RunScript(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        const std::string verb = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (verb == "out")
            WriteAll(1, Unescape(rest));
        else if (verb == "err")
            WriteAll(2, Unescape(rest));
        else if (verb == "sleep")
            Sleep(std::stod(rest) / 1000.0);
        else if (verb == "exit")
            return std::stoi(rest);
        else if (verb == "spawn")
            SpawnGrandchild(rest);
#ifndef _WIN32
        else if (verb == "ignore-term")
            signal(SIGTERM, SIG_IGN);
#endif
        else if (verb == "stdin") {
            size_t total = 0;
            char buffer[4096];
            for (ssize_t got; (got = read(0, buffer, sizeof buffer)) > 0;) total += static_cast<size_t>(got);
            WriteAll(1, "stdin: " + std::to_string(total) + " bytes\n");
        }
#ifndef _WIN32
        else if (verb == "signal")
            raise(std::stoi(rest));
#endif
    }
    return 0;
}

int ReplayFixture(const std::string& fixture, const char* timingPath, double pace) {
    const std::string bytes = ReadFile(fixture);
    if (timingPath != nullptr) {
        std::ifstream timing(timingPath);
        double at = 0, previous = 0;
        size_t total = 0, written = 0;
        while (timing >> at >> total) {
            Sleep((at - previous) * pace);
            previous = at;
            if (total > bytes.size()) total = bytes.size();
            if (total > written) WriteAll(1, bytes.substr(written, total - written));
            written = total;
        }
        if (written < bytes.size()) WriteAll(1, bytes.substr(written));
    } else {
        WriteAll(1, bytes);
    }
    const std::string exitPath = fixture.substr(0, fixture.rfind('.')) + ".exit";
    return std::atoi(ReadFile(exitPath).c_str());
}

}  // namespace

// "MEMORY:r:FILE:r" arguments: the files a device's answers would fill.
bool AnswerSettingsRead(int argc, char* argv[]) {
    bool reads = false;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        const size_t at = argument.find(":r:");
        if (at == std::string::npos || argument.size() < at + 5 || argument.compare(argument.size() - 2, 2, ":r") != 0)
            continue;
        const std::string memory = argument.substr(0, at), file = argument.substr(at + 3, argument.size() - at - 5);
        std::ofstream out(file, std::ios::binary);
        out << (memory == "hfuse" ? std::string("\xD8") : memory == "eeprom" ? std::string(4096, '\xFF') : "\xFF");
        reads = reads || memory == "eeprom";
    }
    if (reads)
        WriteAll(1, "avrdude: reading eeprom memory:\n\nReading | " + std::string(50, '#') +
                        " | 100% 0.00s\n\navrdude done.  Thank you.\n");
    return reads;
}

int main(int argc, char* argv[]) {
#ifdef _WIN32
    _setmode(1, _O_BINARY);  // the bytes as scripted, line breaks untranslated
    _setmode(2, _O_BINARY);
#endif
    if (AnswerSettingsRead(argc, argv)) return 0;
    if (const char* argsPath = std::getenv("STAND_IN_ARGS")) {
        std::ofstream out(argsPath, std::ios::binary);
        for (int k = 0; k < argc; ++k) out << argv[k] << '\0';
    }
    if (const char* pidFile = std::getenv("STAND_IN_GRANDCHILD")) {
#ifdef _WIN32
        const unsigned long id = GetCurrentProcessId();
#else
        signal(SIGTERM, SIG_IGN);  // only a forced end ends it
        const unsigned long id = static_cast<unsigned long>(getpid());
#endif
        {
            std::ofstream out(std::string(pidFile) + ".part");
            out << id << '\n';
        }
        std::rename((std::string(pidFile) + ".part").c_str(), pidFile);
        Sleep(600.0);
        return 0;
    }
    if (const char* script = std::getenv("STAND_IN_SCRIPT")) return RunScript(script);
    if (const char* fixture = std::getenv("STAND_IN_FIXTURE")) {
        const char* pace = std::getenv("STAND_IN_PACE");
        return ReplayFixture(fixture, std::getenv("STAND_IN_TIMING"), pace ? std::atof(pace) : 1.0);
    }
    return 0;
}
