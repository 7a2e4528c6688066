#pragma once
// SHA-256 of a text, in lower-case hex: the firmware file's fingerprint in
// the support log, which support compares with the file it sent.
#include "common/text.h"

namespace zemt {

Text Sha256Hex(const Text& bytes);

}  // namespace zemt
