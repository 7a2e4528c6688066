#pragma once
// An include that goes up a layer, planted for the check to find.
#include "app/form.h"
