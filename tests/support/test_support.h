#pragma once
// What every suite and benchmark needs around the code under test: a folder
// of its own that is gone afterwards, and a file's bytes read whole.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fakes.h"

namespace zemt::testing {

// A new folder under the system's temporary folder, removed with all it holds.
class TemporaryFolder {
public:
    TemporaryFolder()
        : path_(std::filesystem::temp_directory_path() / ("zemt-test-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A file in it, a good firmware image unless other bytes are given.
    void File(const std::string& name, const Text& bytes = kGoodImage) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path path_;
};

// One folder's firmware files as a Linux file system stored them, and the
// entries a window lists for them: in name order, whatever the storage order.
inline const std::vector<std::string> kFilesInStorageOrder = {
    "riro-firmware-1.10.zemt", "Zeta.zemt", "riro-firmware-1.2.zemt", "riro-firmware-1.9.zemt", "abc.zemt"};
inline const std::vector<std::string> kEntriesInNameOrder = {"Firmware v. abc", "Firmware v. riro-firmware-1.2",
                                                             "Firmware v. riro-firmware-1.9",
                                                             "Firmware v. riro-firmware-1.10", "Firmware v. Zeta"};

inline Text ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace zemt::testing
