#pragma once
// What avrdude's output said, read line by line as it arrives: the
// interpreter's reading, on which the verdict then rests. Every version's
// words are read by what a line says, never by where it stands.
#include <string_view>

#include "common/text.h"
#include "run/avrdude_command.h"
#include "run/failure_advice.h"

namespace zemt {

// What a run of avrdude is for: its stage lines and its verdict follow it.
// There is no default: every run says what it is.
class RunPurpose {
public:
    enum class Kind {
        ReadFirst,  // what the update must keep read from the device; nothing written
        FuseWrite,  // the high fuse verified as read, then written and verified
        Flash,      // the flash written and verified, then what follows it
    };
    static RunPurpose ReadFirst() { return RunPurpose(Kind::ReadFirst, {}); }
    static RunPurpose FuseWrite() { return RunPurpose(Kind::FuseWrite, {}); }
    static RunPurpose Flash(const AfterTheFlash& after) { return RunPurpose(Kind::Flash, after); }

    Kind kind;
    AfterTheFlash after;  // for Flash: the settings checked and the fuse put back, each as asked
    bool operator==(const RunPurpose&) const = default;
    // Whether avrdude's reports of the EEPROM's and the high fuse's
    // verification count for this run's verdict.
    bool VerifiesSettings() const { return kind == Kind::Flash && after.verifySettings; }
    bool WritesTheFuse() const { return kind == Kind::FuseWrite || (kind == Kind::Flash && after.fuseBack); }

private:
    RunPurpose(Kind k, const AfterTheFlash& a) : kind(k), after(a) {}
};

// What the tool's output said that the verdict rests on, gathered line by
// line as the output arrives.
struct ToolReport {
    // The tool's own error message: the first line that does not begin with
    // a blank and holds the word "error" in any letter case, without progress
    // marks glued in front of it; empty if none.
    Text firstErrorLine;
    // The first cause of failure that a line not beginning with a blank
    // names. Once known, a failure has been seen, whatever the tool prints
    // after it.
    FailureCause cause = FailureCause::Unknown;
    // The size of the flash reported as verified ("N bytes of flash
    // verified", or "1 byte of ...", also behind a progress bar on the same
    // line); -1 if none.
    long verifiedBytes = -1;
    // The same for the EEPROM, read only in a run that verifies the settings.
    long eepromVerifiedBytes = -1;
    // How many times avrdude reported the high fuse verified, read only in a
    // run that writes it: once for the check of the value read, once after
    // the write.
    int fuseVerifications = 0;
    // The name of the file avrdude was handed, which it echoes: a count in it
    // ("fw 20480 bytes of flash verified.zemt") is no report of avrdude's.
    Text echoedName;
    // avrdude's last words: its last line that is not blank, not its
    // farewell and not a safemode note, without progress marks; set when the
    // output has ended. The reason of a failure that names no error.
    Text lastWords;

    void Read(std::string_view line, const RunPurpose& purpose);
};

// Whether a line of avrdude's is one that its last words pass over.
bool IsFarewellOrNote(std::string_view line);

// avrdude's error line without the progress marks that 6.3 glues in front
// of it ("Writing | ####avrdude: error: ...").
std::string_view WithoutProgressMarks(std::string_view line);

}  // namespace zemt
