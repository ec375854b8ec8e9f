#pragma once

// The engine renders in blocks of this many samples, both at the oversampled voice
// rate and at the host rate (one sub-block).
constexpr int subBlockSize = 16;
