#pragma once
// Planted: a path that climbs out of its folder.
#include "../app/form.h"
