#pragma once
// Why an update failed, recognised in avrdude's own words (6.3, 7.x and 8.x
// on both systems), and the next step that the device owner should take.
#include <string_view>

#include "common/text.h"
#include "ports/platform_ports.h"
#include "programmer/programmer_watch.h"
#include "words/catalogue.h"

namespace zemt {

class PairSieve;

enum class FailureCause {
    Unknown,
    ProgrammerNotFound,
    NoPermission,
    TargetSilent,
    WrongSignature,
    VerificationMismatch,
    ConnectionLost,
};

// The cause that one line of avrdude's output tells, or Unknown.
FailureCause FailureCauseOf(std::string_view line);
// A pair of bytes of each cause's words: a line without any names no cause.
void AddCausePairs(PairSieve& sieve);

// The line after the reason: what to do next, in plain words. Where the
// programmer was not found or may not be used, and the programmer watch
// knows more, its line. Before anything was written (the settings' read)
// the device still starts: no step says otherwise.
Text NextStep(FailureCause cause, HostSystem host, const ProgrammerReading& programmer = kNoProgrammerReading,
              bool beforeAnyWrite = false);

// avrdude cannot run from the folder it is in (Windows cannot hand it the
// letters of that folder's name): the line that says so and names the
// folder, said at start and as the reason of a click's failure.
Text ProgramFolderLine(const Text& folder);

// The image for avrdude could not be written: make room, get the right to
// write, or try again, as the system's error tells.
Text HandoverFailedStep(HandoverFailure::Kind kind, HostSystem host);

}  // namespace zemt
