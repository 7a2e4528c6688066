#pragma once
// What the ZEMT Riro is, to the updater: its part, and the programmer it is
// reached through.
#include "device/programmer_kind.h"
#include "device/target_part.h"

namespace zemt {

inline constexpr const TargetPart& kRiroPart = kAtmega2560;
inline constexpr const ProgrammerKind& kRiroProgrammer = kUsbasp;

}  // namespace zemt
