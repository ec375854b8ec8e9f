#pragma once

// Files compiled into the synth library at build time (see resources/CMakeLists.txt).

#include <cstddef>

namespace tavo::resources
{
// "Dunmarsh_stereo.wav": the spring reverb's impulse response, 2 channels of
// 24-bit PCM at 48000 Hz, 288000 frames, canonical 44-byte header.
extern const unsigned char dunmarshStereoWav[];
extern const std::size_t dunmarshStereoWavSize;
} // namespace tavo::resources
