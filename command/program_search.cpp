/*
 * Tries a file in each absolute folder in turn and stops at the first program found.
 */
#include "command/program_search.h"

namespace zemt {

ProgramSearch SearchFolders(const std::vector<Text>& folders, const Text& file, const PathRules& rules) {
    ProgramSearch search;
    for (const Text& folder : folders) {
        if (folder.empty() || !rules.isAbsolute(folder)) continue;
        const Text candidate = rules.join(folder, file);
        if (rules.isProgram(candidate)) {
            search.found = candidate;
            return search;
        }
        // Reached only after a failed probe, so the folder that holds the program is not listed
        // here.
        search.searched.push_back(folder);
    }
    return search;
}

Text Joined(const std::vector<Text>& folders, const Text& separator) {
    Text joined;
    for (const Text& folder : folders) joined += (joined.empty() ? "" : separator) + folder;
    return joined;
}

}  // namespace zemt
