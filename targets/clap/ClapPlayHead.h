#pragma once

// The host's transport of the current block, as JUCE's play head. Written on the
// audio thread before processBlock, read by the processor inside it.

#include "targets/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavo::clap
{

class ClapPlayHead : public juce::AudioPlayHead
{
public:
    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    // Null means the host runs free, without a transport.
    void setTransport (const clapabi::TransportEvent* transport) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    clapabi::TransportEvent current {};
    bool hasTransport = false;
    double sampleRate = 44100.0;
};

} // namespace tavo::clap
