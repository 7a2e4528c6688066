// zemt3Project1.exe's resources, read from the file as Explorer reads them:
// the version, the icon at its four sizes, and the manifest's DPI awareness.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "win32_test_support.h"
#include "zemt_version.h"

namespace zemt {
namespace {

const std::string kProgram = testing::WindowsPath(ZEMT_UPDATER_EXE);

// Looks up one named string under a single fixed language and code page block. A missing or
// zero-length value comes back as an empty string, so a comparison with non-empty text or a search
// in it fails the test without a separate error path.
std::string VersionString(const std::vector<char>& block, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0)
        return {};
    // The reported length counts the closing null, so one is taken off. The pointer leads into the
    // block, and the copy lets the result outlive it.
    return std::string(value, length - 1);
}

TEST(Win32Resources, TheVersionIsTheBuildsOwn) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(kProgram.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(kProgram.c_str(), 0, size, block.data()));
    EXPECT_EQ(VersionString(block, "ProductName"), "ZEMT Riro Firmware Updater");
    EXPECT_EQ(VersionString(block, "FileVersion"), ZEMT_VERSION);
    EXPECT_EQ(VersionString(block, "ProductVersion"), ZEMT_VERSION);
    EXPECT_NE(VersionString(block, "FileDescription"), "");
    EXPECT_NE(VersionString(block, "Comments").find("MIT License"), std::string::npos);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first, so the major number lands in the high word: version 2.5
    // would be 0x00020005.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(ZEMT_VERSION_MINOR, ZEMT_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
}

TEST(Win32Resources, TheIconComesAt16And32And48And256PixelsAndTheManifestAsksForPerMonitorDpi) {
    HMODULE program = LoadLibraryExA(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);

    // The icon group: a header, then one 14-byte entry per image.
    HRSRC group = FindResourceA(program, MAKEINTRESOURCEA(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(program, group)));
    // The count is a little-endian 16-bit value at offset 4: bytes 4 and 0 give 4 images.
    const int count = bytes[4] | (bytes[5] << 8);
    std::set<int> sizes;
    for (int k = 0; k < count; ++k) {
        const unsigned char* entry = bytes + 6 + 14 * k;
        // The width has only one byte, which cannot hold 256, so the format stores that size as 0.
        sizes.insert(entry[0] == 0 ? 256 : entry[0]);
        EXPECT_EQ(entry[6] | (entry[7] << 8), 32);  // 32 bits a pixel, with alpha
    }
    // A set compares sizes whatever the entries' order, and images repeating a size count once.
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256}));

    HRSRC manifest = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(manifest, nullptr);
    // Resource data has no promised closing null, so the length comes from the resource's own
    // size.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    EXPECT_NE(text.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2"),
              std::string::npos);
    EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);  // Windows 10 and 11
    // The icon bytes point into the mapped module, so it is released only after the last read.
    FreeLibrary(program);
}

}  // namespace
}  // namespace zemt
