#include "run/failure_advice.h"

#include "device/zemt_riro.h"
#include "run/pair_sieve.h"

namespace zemt {

Text ProgramFolderLine(const Text& folder) { return Say(Message::ProgramFolder, {{"folder", folder}}); }

namespace {

// The words of each cause, as each version prints them. The first line of a
// run that holds any of them names the cause: a warning about the USB
// permission comes before the "cannot find" error that it leads to.
struct CauseWords {
    std::string_view words;
    FailureCause cause;
    std::string_view pair;  // two bytes of the words, rare in avrdude's other lines (see PairSieve)
};
// The search minds upper and lower case, so words that some versions begin with a capital leave
// out their first letter: "xpected signature" is found in both spellings. Within one line the
// entry higher up wins.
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

// Evaluated by the static_assert below, so a wrong pair stops the build. A pair that is not in its
// words could let the sieve pass over a line that does name a cause.
constexpr bool EachPairLiesInItsWords() {
    for (const CauseWords& cause : kCauseWords)
        if (cause.pair.size() != 2 || cause.words.find(cause.pair) == std::string_view::npos) return false;
    return true;
}
static_assert(EachPairLiesInItsWords());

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
    const DriverAdvice& driver = kRiroProgrammer.AdviceOn(host);
    switch (cause) {
        case FailureCause::NoPermission: return Say(driver.refused, {kRiroProgrammer.Named()});
        case FailureCause::ProgrammerNotFound: return Say(driver.notFound, {kRiroProgrammer.Named()});
        case FailureCause::TargetSilent: return Say(Message::TargetSilent);
        case FailureCause::WrongSignature: return Say(Message::WrongSignature);
        case FailureCause::VerificationMismatch: return Say(Message::VerificationMismatch);
        case FailureCause::ConnectionLost:
            return Say(beforeAnyWrite ? Message::ConnectionLostBeforeWrite : Message::ConnectionLost);
        case FailureCause::Unknown: break;
    }
    return Say(Message::Retry);
}

Text HandoverFailedStep(HandoverFailure::Kind kind, HostSystem host) {
    switch (kind) {
        case HandoverFailure::Kind::DiskFull: return Say(Message::DiskFull);
        case HandoverFailure::Kind::AccessDenied:
            return Say(host == HostSystem::Windows ? Message::TemporaryFolderDeniedWindows
                                                   : Message::TemporaryFolderDenied);
        case HandoverFailure::Kind::Other: break;
    }
    return Say(Message::RetryNothingWritten);
}

}  // namespace zemt
