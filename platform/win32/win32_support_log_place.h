#pragma once
// Where the support log lives on Windows, %LOCALAPPDATA% in a folder named
// after the product, and the system each record names: Windows' version,
// and Wine's where it runs under Wine.
#include "ports/platform_ports.h"

namespace zemt {

class Win32SupportLogPlace : public SupportLogPlace {
public:
    std::optional<std::filesystem::path> Path() const override;
    Text SystemName() const override;
};

}  // namespace zemt
