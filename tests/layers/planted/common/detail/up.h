#pragma once
// Planted: an upward include one folder down.
#include "app/form.h"
