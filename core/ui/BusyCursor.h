#pragma once

// The hourglass (ui::BusyCursor) lives with the other program-wide pieces.
#include "core/ui/Program.h"
