/*
 * Gives the form's controls their screen reader names through the Windows accessibility property
 * service, skipping those outside the client area or without a name; if the service cannot be
 * created, no names are set.
 */
#include "win32ui/accessible_names.h"

#include <initguid.h>  // defines the GUIDs below, in this file only
#include <oleacc.h>

#include <string>

#include "app/form_layout.h"
#include "platform/win32/win32_system_text.h"

namespace zemt {

void NameControlsForScreenReaders(HWND form) {
    // This succeeds even if the thread already has COM set up, and each success needs its own
    // CoUninitialize; a failed call must not be balanced.
    const HRESULT com = CoInitialize(nullptr);
    IAccPropServices* annotations = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                   reinterpret_cast<void**>(&annotations)))) {
        for (const ControlLayout& layout : FormLayout::kControls) {
            const Text name = FormLayout::AccessibleName(static_cast<FormLayout::Id>(layout.id));
            if (FormLayout::IsOutsideClientArea(layout) || name.empty()) continue;
            const std::wstring wide = WideOf(name);
            annotations->SetHwndPropStr(GetDlgItem(form, layout.id), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                        PROPID_ACC_NAME, wide.c_str());
        }
        annotations->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace zemt
