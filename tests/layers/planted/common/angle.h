#pragma once
// Planted: an upward include in angle brackets.
#include <app/form.h>
