#pragma once

// The processor's editor parts as the deliverables give them: pass the factory to the
// processor, as in VeskProcessor processor { corvel::makeVeskProcessorUi }.

#include "processor/ProcessorUi.h"

namespace corvel
{

std::unique_ptr<ProcessorUi> makeVeskProcessorUi();

} // namespace corvel
