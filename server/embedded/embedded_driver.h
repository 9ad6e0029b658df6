#pragma once
// Same as driver.h (both names are in use).
#include "server/embedded/driver.h"
