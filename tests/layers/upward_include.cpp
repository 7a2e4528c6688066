// Compiled with the common layer's include roots alone: its own header is
// found, and the window module of the app layer above it is not.
#include "common/text.h"
#include "app/zemt3.h"
