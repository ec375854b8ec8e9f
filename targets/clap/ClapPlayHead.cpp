/*
 * Keeps a copy of the host's latest transport event and turns it into JUCE position info on
 * request, filling in just the fields whose flags the host has set.
 */
#include "targets/clap/ClapPlayHead.h"

namespace tavo::clap
{

namespace
{
double fromFixed (int64_t value) noexcept { return static_cast<double> (value) / clapabi::fixedPointFactor; }
} // namespace

void ClapPlayHead::setTransport (const clapabi::TransportEvent* transport) noexcept
{
    // The event is copied, so the host's pointer is not needed after the call. On null the old
    // copy stays but getPosition no longer reads it.
    hasTransport = transport != nullptr;
    if (hasTransport)
        current = *transport;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (! hasTransport)
        return {};

    using namespace clapabi;
    const uint32_t flags = current.flags;
    PositionInfo info;
    // A flagged tempo of zero or less is left unset, so the processor sees no tempo at all.
    if ((flags & transportHasTempo) != 0 && current.tempo > 0.0)
        info.setBpm (current.tempo);
    if ((flags & transportHasTimeSignature) != 0 && current.tsig_num > 0 && current.tsig_denom > 0)
        info.setTimeSignature (TimeSignature { current.tsig_num, current.tsig_denom });
    if ((flags & transportHasBeatsTimeline) != 0)
    {
        info.setPpqPosition (fromFixed (current.song_pos_beats));
        info.setPpqPositionOfLastBarStart (fromFixed (current.bar_start));
        info.setBarCount (current.bar_number);
        // Loop points are in beats, so they need the beats timeline; isLooping below is reported
        // even without them.
        if ((flags & transportIsLoopActive) != 0)
            info.setLoopPoints (LoopPoints { fromFixed (current.loop_start_beats), fromFixed (current.loop_end_beats) });
    }
    if ((flags & transportHasSecondsTimeline) != 0)
    {
        const double seconds = fromFixed (current.song_pos_seconds);
        info.setTimeInSeconds (seconds);
        // Derived from the seconds with the rate given at activation: 2 s at 48000 Hz is sample
        // 96000.
        info.setTimeInSamples (static_cast<int64_t> (std::llround (seconds * sampleRate)));
    }
    info.setIsPlaying ((flags & transportIsPlaying) != 0);
    info.setIsRecording ((flags & transportIsRecording) != 0);
    info.setIsLooping ((flags & transportIsLoopActive) != 0);
    return info;
}

} // namespace tavo::clap
