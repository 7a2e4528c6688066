#include "run/failure_advice.h"

#include <cctype>

#include "run/pair_sieve.h"
#include "run/progress_line.h"

namespace zemt {

const Text kNothingWrittenLine = "Nothing was written: the device still holds its old firmware.";
const Text kAskForTheFileStep = kNothingWrittenLine + " Ask for the file again.";
const Text kToolNotStartedStep =
    "Nothing was written. The updater needs avrdude: install it as the README explains, "
    "then run the update again.";
const Text kReinstallElsewhereStep =
    "Install or unpack the updater into a folder whose path has only plain Latin letters, digits and blanks "
    "(such as C:\\ZEMT Riro), then start it from there.";
const Text kReinstallElsewhereVerdictStep = kNothingWrittenLine + " " + kReinstallElsewhereStep;

Text ProgramFolderLine(const Text& folder) {
    return "avrdude cannot run from its folder " + folder +
           ": Windows cannot hand it the letters of that folder's name.";
}

namespace {

const Text kRetryStep =
    "Run the update again. If it fails again, send the newest support log to support (the README tells where it "
    "is).";

// The words of each cause, as each version prints them. The first line of a
// run that holds any of them names the cause: a warning about the USB
// permission comes before the "cannot find" error that it leads to.
struct CauseWords {
    std::string_view words;
    FailureCause cause;
    std::string_view pair;  // two bytes of the words, rare in avrdude's other lines (see PairSieve)
};
constexpr CauseWords kCauseWords[] = {
    {"Permission denied", FailureCause::NoPermission, "Pe"},              // all, on opening the USBasp
    {"find USB device", FailureCause::ProgrammerNotFound, "SB"},          // 6.3 "could", 7.x and 8.x "cannot"
    {"No such device", FailureCause::ConnectionLost, "No"},               // all, once the USBasp is gone
    {"target doesn't answer", FailureCause::TargetSilent, "'t"},          // 6.3
    {"target does not answer", FailureCause::TargetSilent, "rg"},         // 7.x, 8.x
    {"nvalid device signature", FailureCause::TargetSilent, "nv"},        // all: 0x000000 or 0xffffff
    {"xpected signature", FailureCause::WrongSignature, "xp"},            // 6.3 "Expected", later "expected"
    {"verification error", FailureCause::VerificationMismatch, "rr"},     // 6.3
    {"verification mismatch", FailureCause::VerificationMismatch, "sm"},  // 7.x, 8.x
};

constexpr bool EachPairLiesInItsWords() {
    for (const CauseWords& cause : kCauseWords)
        if (cause.pair.size() != 2 || cause.words.find(cause.pair) == std::string_view::npos) return false;
    return true;
}
static_assert(EachPairLiesInItsWords());

size_t SkipWhile(std::string_view text, size_t at, bool (*keep)(char)) {
    while (at < text.size() && keep(text[at])) ++at;
    return at;
}

}  // namespace

void AddCausePairs(PairSieve& sieve) {
    for (const CauseWords& cause : kCauseWords) sieve.Add(cause.pair);
}

FailureCause FailureCauseOf(std::string_view line) {
    for (const CauseWords& each : kCauseWords)
        if (line.find(each.words) != std::string_view::npos) return each.cause;
    return FailureCause::Unknown;
}

Text NextStep(FailureCause cause, HostSystem host, const ProgrammerReading& programmer, bool beforeAnyWrite) {
    const bool aboutTheProgrammer = cause == FailureCause::ProgrammerNotFound || cause == FailureCause::NoPermission;
    if (aboutTheProgrammer && IsPreciseAboutTheProgrammer(programmer)) return programmer.line;
    switch (cause) {
        case FailureCause::NoPermission:
            if (host == HostSystem::Posix)
                return "The updater may not use the USBasp yet: unplug it, plug it in again and run the update "
                       "again, as the README explains.";
            [[fallthrough]];  // on Windows, the driver decides who may open it
        case FailureCause::ProgrammerNotFound:
            return host == HostSystem::Windows
                       ? "The USBasp programmer was not found: check that it is plugged in and that it has the "
                         "WinUSB driver (README-windows.txt tells how)."
                       : "The USBasp programmer was not found: check that it is plugged in.";
        case FailureCause::TargetSilent:
            return "The ZEMT Riro does not answer: check its power and the cable to the programmer, then run the "
                   "update again.";
        case FailureCause::WrongSignature:
            return "The device on the programmer is not a ZEMT Riro: connect the ZEMT Riro and run the update "
                   "again.";
        case FailureCause::VerificationMismatch:
            return "The firmware did not read back as written: run the update again, and do not use the device "
                   "until it says \"Done!\".";
        case FailureCause::ConnectionLost:
            if (beforeAnyWrite)
                return "The connection to the programmer was lost: plug the programmer in again and run the update "
                       "again.";
            return "The connection to the programmer was lost: plug the programmer in again and run the update "
                   "again. The device will not start until an update says \"Done!\".";
        case FailureCause::Unknown: break;
    }
    return kRetryStep;
}

bool SaysNothingWasWritten(std::string_view step) { return step.starts_with("Nothing was written"); }

Text HandoverFailedStep(HandoverFailure::Kind kind, HostSystem host) {
    switch (kind) {
        case HandoverFailure::Kind::DiskFull:
            return kNothingWrittenLine +
                   " Make room on the disk that holds the temporary folder, then run the update again.";
        case HandoverFailure::Kind::AccessDenied:
            return kNothingWrittenLine + " Your account may not write into the temporary folder: set " +
                   (host == HostSystem::Windows ? "TEMP and TMP" : "TMPDIR") +
                   " to a folder of your own, or ask whoever looks after this computer, then run the update again.";
        case HandoverFailure::Kind::Other: break;
    }
    return kNothingWrittenLine + " " + kRetryStep;
}

std::string_view WithoutProgressMarks(std::string_view line) {
    if (!IsProgressLine(line)) return line;
    // The head, the marks, then 6.3's " | 100% 0.00s" where the bar was finished.
    size_t at = SkipWhile(line, kWritingHead.size(), [](char c) { return c == ' ' || c == '#' || c == '-'; });
    if (line.substr(at, 2) == "| ") {
        const size_t percent =
            SkipWhile(line, at + 2, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        if (percent < line.size() && line[percent] == '%') {
            at = SkipWhile(line, percent + 1, [](char c) {
                return c == ' ' || c == '.' || std::isdigit(static_cast<unsigned char>(c)) != 0;
            });
            if (at < line.size() && line[at] == 's') ++at;
        }
    }
    return line.substr(at);
}

}  // namespace zemt
