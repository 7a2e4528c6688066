// What the window's assembly takes for a kit, judged at compile time. A
// kit whose parts can all be built as the assembly builds them is one; a
// kit with an abstract adapter, or a service that needs an argument, is
// not; and a kit that names every part but the support log's place is
// refused by that part's name. Only compiled, never run: the build of this
// file must fail on the last, and only there.
#include "app/form_assembly.h"
#include "fakes.h"

namespace zemt {
namespace {

struct Found {};  // what the kit's find gives for a control

// A fake adapter, made from a found control as a kit's adapter is.
template <typename Fake>
struct Made : Fake {
    explicit Made(Found) {}
};

struct NullRawLogView : RawLogView {
    void ShowAppended(const Text&) override {}
};
struct NullDirectorySearch : DirectorySearch {
    bool FindFirst(const Text&, DirectoryEntry&) override { return false; }
    bool FindNext(DirectoryEntry&) override { return false; }
    void Close() override {}
};
struct NullFileProbe : FileProbe {
    bool IsRegularFile(const Text&) const override { return false; }
    bool ReadAtMost(const Text&, size_t, Text&) const override { return false; }
};
struct NullWorkingFolder : WorkingFolder {
    Text Current() const override { return "/"; }
    Kind KindOf(const Text&) const override { return Kind::Missing; }
    bool ChangeTo(const Text&) override { return false; }
    Text FolderOf(const Text&) const override { return {}; }
    Text NameOf(const Text& path) const override { return path; }
    Text FullPath(const Text& name) const override { return name; }
};
struct NullLargeMemory : LargeMemory {
    void* TakeRegion() override { return nullptr; }
    void GiveBack(void*) override {}
    bool FillNow(void*, size_t) override { return false; }
};
struct NowhereForASupportLog : SupportLogPlace {
    std::optional<std::filesystem::path> Path() const override { return std::nullopt; }
    Text SystemName() const override { return "test"; }
};

struct KitLackingAPart {
    using FoundControl = Found;
    using RawLogView = Made<NullRawLogView>;
    using PushButton = Made<testing::FakeButton>;
    using FirmwareList = Made<testing::FakeFirmwareList>;
    using LineField = Made<testing::FakeField>;
    using ProgressBar = Made<testing::FakeBar>;
    using StatusLog = Made<testing::FakeStatusLog>;
    using DirectorySearch = NullDirectorySearch;
    using FileProbe = NullFileProbe;
    using HandoverFolders = testing::FakeHandoverFolders;
    using ChildLauncher = testing::FakeLauncher;
    using WorkingFolder = NullWorkingFolder;
    using LargeMemory = NullLargeMemory;
    using UsbBus = testing::FakeUsbBus;
    using UpdateClaims = testing::FakeUpdateClaims;
    using KeepAwake = testing::FakeKeepAwake;
    static constexpr HostSystem kHost = HostSystem::Posix;
};

struct CompleteKit : KitLackingAPart {
    using SupportLogPlace = NowhereForASupportLog;
};
static_assert(FormKit<CompleteKit>);

// The abstract port itself in place of an adapter.
struct KitWithAnAbstractAdapter : CompleteKit {
    using PushButton = zemt::PushButton;
};
static_assert(!FormKit<KitWithAnAbstractAdapter>);

// A search that needs a folder to be made.
struct SearchOfAFolder : NullDirectorySearch {
    explicit SearchOfAFolder(const Text&) {}
};
struct KitWithAServiceThatNeedsAnArgument : CompleteKit {
    using DirectorySearch = SearchOfAFolder;
};
static_assert(!FormKit<KitWithAServiceThatNeedsAnArgument>);

}  // namespace

FormAssembly<KitLackingAPart>* lacking = nullptr;

}  // namespace zemt
