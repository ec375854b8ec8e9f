#pragma once
// The engine may not know the processor above it: the layer check must reject this.
#include "processor/VeskProcessor.h"
