#pragma once
// The window's parts, put together the same way on every system: each
// control's adapter bound to its control of the layout, the raw log over its
// view, the platform's services, the support log where the system keeps one,
// and TForm1 over all of them. A front end names its adapters and its
// platform's classes in a kit (FormKit) and says how a control of the layout
// is found; adding a control changes the layout, the two kits' adapters and
// this assembly; adding a port, the part lists below and the two kits.
#include <concepts>
#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <variant>

#include "app/form_layout.h"
#include "app/zemt3.h"
#include "ports/front_end_ports.h"
#include "ports/platform_ports.h"
#include "zemt_version.h"

namespace zemt {

// The parts a kit names, listed once here: each is the kit's class for the
// port of the same name. The front end's control adapters, each made from
// the control that find gives (Kit::FoundControl); and its platform's
// services, each made with no arguments.
// clang-format off
#define ZEMT_FORM_CONTROL_PARTS(PART) \
    PART(RawLogView) PART(PushButton) PART(FirmwareList) PART(LineField) PART(ProgressBar) PART(StatusLog)
#define ZEMT_FORM_SERVICE_PARTS(PART) \
    PART(DirectorySearch) PART(FileProbe) PART(HandoverFolders) PART(ChildLauncher) PART(WorkingFolder) \
    PART(LargeMemory) PART(SupportLogPlace) PART(UsbBus) PART(UpdateClaims) \
    PART(KeepAwake)
// clang-format on

// A control adapter as the assembly builds one: its port, made concrete,
// from the control that was found.
template <typename Adapter, typename Port, typename Found>
concept ControlPart = std::derived_from<Adapter, Port> && std::constructible_from<Adapter, Found>;
// A platform service as the assembly builds one: its port, made concrete,
// with no arguments.
template <typename Service, typename Port>
concept ServicePart = std::derived_from<Service, Port> && std::default_initializable<Service>;

#define ZEMT_REQUIRE_CONTROL_PART(Part) requires ControlPart<typename Kit::Part, Part, typename Kit::FoundControl>;
#define ZEMT_REQUIRE_SERVICE_PART(Part) requires ServicePart<typename Kit::Part, Part>;
// What a kit names: every part above, the type of a found control, and the
// system it runs on. A kit that lacks a part, or whose part cannot be built
// as the assembly builds it, fails here, by the part's name.
template <typename Kit>
concept FormKit = requires {
    typename Kit::FoundControl;
    ZEMT_FORM_CONTROL_PARTS(ZEMT_REQUIRE_CONTROL_PART)
    ZEMT_FORM_SERVICE_PARTS(ZEMT_REQUIRE_SERVICE_PART) { Kit::kHost } -> std::convertible_to<HostSystem>;
};
#undef ZEMT_REQUIRE_CONTROL_PART
#undef ZEMT_REQUIRE_SERVICE_PART

template <FormKit Kit>
class FormAssembly {
public:
    // find(id) gives the toolkit's control for a number of the layout.
    template <typename FindControl>
    FormAssembly(FindControl find, FormFrontEnd frontEnd)
        : rawLogView_(find(FormLayout::kRichEdit1)),
          button1_(find(FormLayout::kButton1)),
          comboBox1_(find(FormLayout::kComboBox1)),
          edit2_(find(FormLayout::kEdit2)),
          edit4_(find(FormLayout::kEdit4)),
          edit5_(find(FormLayout::kEdit5)),
          progressBar1_(find(FormLayout::kProgressBar1)),
          memo1_(find(FormLayout::kMemo1)),
          rawLog_(RawLog::kDefaultBlockSize, &Service<LargeMemory>()),
          supportLog_(MadeSupportLog(Service<SupportLogPlace>())),
          form_(FormControls{.button1 = button1_,
                             .comboBox1 = comboBox1_,
                             .richEdit1 = RawLogOver(rawLog_, rawLogView_),
                             .edit2 = edit2_,
                             .edit4 = edit4_,
                             .edit5 = edit5_,
                             .progressBar1 = progressBar1_,
                             .memo1 = memo1_},
                FormServices{.directorySearch = Service<DirectorySearch>(),
                             .fileProbe = Service<FileProbe>(),
                             .handoverFolders = Service<HandoverFolders>(),
                             .launcher = Service<ChildLauncher>(),
                             .workingFolder = Service<WorkingFolder>(),
                             .host = Kit::kHost,
                             .supportLog = supportLog_ ? *supportLog_ : NoSupportLog(),
                             .usbBus = Service<UsbBus>(),
                             .updateClaims = Service<UpdateClaims>(),
                             .keepAwake = Service<KeepAwake>()},
                std::move(frontEnd)) {}
    FormAssembly(const FormAssembly&) = delete;
    FormAssembly& operator=(const FormAssembly&) = delete;

    TForm1& Behaviour() { return form_; }
    // The bus the programmer watch asks, whose hot-plug events the window watches.
    UsbBus& Bus() { return Service<UsbBus>(); }

private:
    // The kit's service for a port: one of each, made with no arguments.
#define ZEMT_SERVICE_TYPE(Part) typename Kit::Part,
    using Services = std::tuple<ZEMT_FORM_SERVICE_PARTS(ZEMT_SERVICE_TYPE) std::monostate>;
#undef ZEMT_SERVICE_TYPE
    template <typename Port, size_t k = 0>
    Port& Service() {
        if constexpr (std::is_base_of_v<Port, std::tuple_element_t<k, Services>>)
            return std::get<k>(services_);
        else
            return Service<Port, k + 1>();
    }
    static RawLog& RawLogOver(RawLog& log, RawLogView& view) {
        log.SetView(&view);
        return log;
    }
    static std::unique_ptr<FolderSupportLog> MadeSupportLog(const SupportLogPlace& folder) {
        const auto path = folder.Path();
        if (!path) return nullptr;
        return std::make_unique<FolderSupportLog>(
            *path, Text("ZEMT Riro Firmware Updater ") + ZEMT_VERSION + " on " + folder.SystemName());
    }

    Services services_;  // first: the raw log and the support log are made from two of them
    typename Kit::RawLogView rawLogView_;
    typename Kit::PushButton button1_;
    typename Kit::FirmwareList comboBox1_;
    typename Kit::LineField edit2_;  // line-index field
    typename Kit::LineField edit4_;  // bar field
    typename Kit::LineField edit5_;  // version field
    typename Kit::ProgressBar progressBar1_;
    typename Kit::StatusLog memo1_;
    RawLog rawLog_;                                 // its blocks from the kit's large memory
    std::unique_ptr<FolderSupportLog> supportLog_;  // none when the system names no folder for it
    TForm1 form_;
};

}  // namespace zemt
