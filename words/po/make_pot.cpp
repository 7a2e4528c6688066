// Writes the translators' template (words/po/zemt.pot) from the catalogue
// itself: one entry per message, its name as the context, its English as
// the msgid, and its places named for the translator. scripts/make-pot runs
// it; a test holds the committed template to its output.
#include <cstdio>
#include <string>
#include <string_view>

#include "words/catalogue.h"

namespace {

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

int main() {
    std::string pot =
        "# The ZEMT Riro Firmware Updater's messages, to translate: made by scripts/make-pot from\n"
        "# words/english.inc, so edit that file, never this one. A translation keeps every {place}\n"
        "# of its msgid, spelt as it is; CONTRIBUTING.md tells how to add a language.\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Project-Id-Version: zemt-riro-firmware-updater\\n\"\n"
        "\"MIME-Version: 1.0\\n\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    for (size_t k = 0; k < zemt::MessageCount(); ++k) {
        const zemt::Message message = zemt::MessageAt(k);
        const std::string_view english = zemt::EnglishOf(message);
        pot += "\n";
        const auto places = zemt::PlacesOf(english);
        if (!places.empty()) {
            pot += "#. Places:";
            for (const std::string_view place : places) pot += " {" + std::string(place) + "}";
            pot += "\n";
        }
        pot += "msgctxt " + Quoted(zemt::NameOf(message)) + "\n";
        pot += "msgid " + Quoted(english) + "\n";
        pot += "msgstr \"\"\n";
    }
    std::fwrite(pot.data(), 1, pot.size(), stdout);
    return 0;
}
