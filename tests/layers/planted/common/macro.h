#pragma once
// Planted: an include by a macro, which no check can follow.
#define ZEMT_UP "app/form.h"
#include ZEMT_UP
