#pragma once
// A processor header may include the engine below it.
#include "engine/Reach.h"
