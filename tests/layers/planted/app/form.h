#pragma once
// An include that goes down a layer: allowed.
#include "common/text.h"
