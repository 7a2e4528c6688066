#pragma once
// Where avrdude finds the image it is handed: a folder made for one run,
// that only this user may open, holding that one file. avrdude starts in
// it, so the file is named without a folder. Each platform makes them.
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "common/text.h"

namespace zemt {

// A folder made for a run: its path, and the platform's own removal of the
// file and the folder, done when it goes.
class HandoverFolder {
public:
    HandoverFolder(Text path, std::function<void()> remove) : path_(std::move(path)), remove_(std::move(remove)) {}
    ~HandoverFolder() {
        if (remove_) remove_();
    }
    HandoverFolder(const HandoverFolder&) = delete;
    HandoverFolder& operator=(const HandoverFolder&) = delete;

    // The folder's full path, for the child's working folder.
    const Text& Path() const { return path_; }

private:
    Text path_;
    std::function<void()> remove_;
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
