// A kit that names every part of the window but the support log's folder:
// the window's assembly refuses it at compile time, by that part's name. The
// same kit with the part compiles. Only compiled, never run.
#include "app/form_assembly.h"

namespace zemt {

struct KitLackingAPart {
    struct RawLogView : zemt::RawLogView {};
    struct PushButton : zemt::PushButton {};
    struct FirmwareList : zemt::FirmwareList {};
    struct LineField : zemt::LineField {};
    struct ProgressBar : zemt::ProgressBar {};
    struct StatusLog : zemt::StatusLog {};
    struct DirectorySearch : zemt::DirectorySearch {};
    struct FileProbe : zemt::FileProbe {};
    struct HandoverFolders : zemt::HandoverFolders {};
    struct ChildLauncher : zemt::ChildLauncher {};
    struct WorkingFolder : zemt::WorkingFolder {};
    struct LargeMemory : zemt::LargeMemory {};
    struct UsbBus : zemt::UsbBus {};
    static constexpr HostSystem kHost = HostSystem::Posix;
};

struct CompleteKit : KitLackingAPart {
    struct SupportLogPlace : zemt::SupportLogPlace {};
};
static_assert(FormKit<CompleteKit>);

FormAssembly<KitLackingAPart>* lacking = nullptr;

}  // namespace zemt
