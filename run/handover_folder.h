#pragma once
// Where avrdude finds the image it is handed: a folder made for one run,
// that only this user may open, holding that one file. avrdude starts in
// it, so the file is named without a folder. Each platform implements it.
#include <memory>
#include <string_view>

#include "common/text.h"

namespace zemt {

class HandoverFolder {
public:
    // Removes the file and the folder.
    virtual ~HandoverFolder() = default;
    // The folder's full path, for the child's working folder.
    virtual const Text& Path() const = 0;
};

class HandoverFolders {
public:
    virtual ~HandoverFolders() = default;
    // Makes a new folder and writes the bytes into a file of that name in it;
    // null and the system's reason in words when either fails.
    virtual std::unique_ptr<HandoverFolder> Make(const Text& fileName, std::string_view bytes,
                                                 Text& failureReason) = 0;
};

}  // namespace zemt
