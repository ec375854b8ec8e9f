// Writes the spring reverb's built-in impulse response: a stereo WAV, 24-bit PCM at
// 48 kHz, 6 s long, with the canonical 44-byte header and nothing else.
//
// Each channel is one spring: an impulse circulates through a loop of a delay, a
// chain of first-order all-passes (which delay low frequencies more than high ones,
// so every round trip arrives as a falling chirp that spreads out further each
// time), two diffusing all-passes, gentle high-frequency damping and a loss set
// for a decay time of about 2.7 s. The two channels use different loop lengths, so
// their echoes never line up. Everything is deterministic: same bytes on every run.
//
// Usage: SpringImpulseGenerator <output.wav>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRateHz = 48000;
constexpr int numFrames = 288000;
constexpr int numChannels = 2;
constexpr int bytesPerSample = 3;
constexpr double decaySeconds = 3.0;   // loop loss target; damping brings the measured decay to about 2.7 s
constexpr double fadeOutSeconds = 0.3; // closing fade, so the file ends in silence
constexpr double peakLevel = 0.5;

struct SpringSettings
{
    int loopDelaySamples;        // the bare delay of one round trip
    int dispersionStages;        // first-order all-passes in the loop
    double dispersionCoefficient;
    int diffuserDelays[2];       // short Schroeder all-passes
    double dampingPole;          // one-pole low-pass in the loop
};

// First-order all-pass: y = a x + x1 - a y1. A negative a gives low frequencies
// the longer group delay.
struct FirstOrderAllPass
{
    double a = 0.0, x1 = 0.0, y1 = 0.0;

    double process (double x)
    {
        const double y = a * x + x1 - a * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

struct SchroederAllPass
{
    std::vector<double> line;
    size_t index = 0;
    double gain = 0.5;

    double process (double x)
    {
        const double delayed = line[index];
        const double v = x + gain * delayed;
        line[index] = v;
        index = (index + 1) % line.size();
        return delayed - gain * v;
    }
};

std::vector<double> renderSpring (const SpringSettings& s)
{
    std::vector<FirstOrderAllPass> dispersion (static_cast<size_t> (s.dispersionStages));
    for (auto& stage : dispersion)
        stage.a = s.dispersionCoefficient;

    SchroederAllPass diffusers[2];
    for (int i = 0; i < 2; ++i)
        diffusers[i].line.assign (static_cast<size_t> (s.diffuserDelays[i]), 0.0);

    // Loss per round trip for the decay time; the dispersion chain and the
    // diffusers lengthen the trip by roughly their mean group delay.
    const double meanStageDelay = 1.0;
    const double roundTripSamples = s.loopDelaySamples + s.dispersionStages * meanStageDelay
                                    + s.diffuserDelays[0] + s.diffuserDelays[1];
    const double loopGain = std::pow (10.0, -3.0 * roundTripSamples / (decaySeconds * sampleRateHz));

    std::vector<double> loop (static_cast<size_t> (s.loopDelaySamples), 0.0);
    size_t loopIndex = 0;
    double damped = 0.0;
    double dcIn = 0.0, dcOut = 0.0;
    constexpr double dcPole = 0.995;  // about 38 Hz: springs carry little bass

    std::vector<double> out (numFrames, 0.0);
    for (int n = 0; n < numFrames; ++n)
    {
        const double excitation = n == 0 ? 1.0 : 0.0;
        double v = loop[loopIndex] * loopGain + excitation;
        for (auto& stage : dispersion)
            v = stage.process (v);
        v = diffusers[1].process (diffusers[0].process (v));
        damped = (1.0 - s.dampingPole) * v + s.dampingPole * damped;
        loop[loopIndex] = damped;
        loopIndex = (loopIndex + 1) % loop.size();

        const double highPassed = v - dcIn + dcPole * dcOut;
        dcIn = v;
        dcOut = highPassed;
        out[static_cast<size_t> (n)] = highPassed;
    }
    return out;
}

void put16 (std::vector<uint8_t>& bytes, uint32_t v)
{
    bytes.push_back (static_cast<uint8_t> (v & 0xff));
    bytes.push_back (static_cast<uint8_t> ((v >> 8) & 0xff));
}

void put32 (std::vector<uint8_t>& bytes, uint32_t v)
{
    put16 (bytes, v & 0xffff);
    put16 (bytes, v >> 16);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }

    const SpringSettings springs[numChannels] = {
        { 1559, 64, -0.5, { 113, 241 }, 0.25 },
        { 1787, 72, -0.45, { 131, 277 }, 0.3 },
    };

    std::vector<double> channels[numChannels];
    double peak = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        channels[c] = renderSpring (springs[c]);
        for (double x : channels[c])
            peak = std::max (peak, std::abs (x));
    }

    const int fadeFrames = static_cast<int> (fadeOutSeconds * sampleRateHz);
    const double scale = peak > 0.0 ? peakLevel / peak : 0.0;
    for (auto& channel : channels)
    {
        for (int n = 0; n < numFrames; ++n)
        {
            double g = scale;
            const int fromEnd = numFrames - 1 - n;
            if (fromEnd < fadeFrames)
                g *= 0.5 - 0.5 * std::cos (M_PI * fromEnd / fadeFrames);
            channel[static_cast<size_t> (n)] *= g;
        }
    }

    const uint32_t dataBytes = numFrames * numChannels * bytesPerSample;
    std::vector<uint8_t> bytes;
    bytes.reserve (44 + dataBytes);
    for (char ch : { 'R', 'I', 'F', 'F' })
        bytes.push_back (static_cast<uint8_t> (ch));
    put32 (bytes, 36 + dataBytes);
    for (char ch : { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' })
        bytes.push_back (static_cast<uint8_t> (ch));
    put32 (bytes, 16);
    put16 (bytes, 1);  // integer PCM
    put16 (bytes, numChannels);
    put32 (bytes, sampleRateHz);
    put32 (bytes, sampleRateHz * numChannels * bytesPerSample);
    put16 (bytes, numChannels * bytesPerSample);
    put16 (bytes, 8 * bytesPerSample);
    for (char ch : { 'd', 'a', 't', 'a' })
        bytes.push_back (static_cast<uint8_t> (ch));
    put32 (bytes, dataBytes);

    constexpr double fullScale = 8388607.0;
    for (int n = 0; n < numFrames; ++n)
    {
        for (const auto& channel : channels)
        {
            const double x = std::clamp (channel[static_cast<size_t> (n)], -1.0, 1.0);
            const auto v = static_cast<int32_t> (std::lround (x * fullScale));
            const auto u = static_cast<uint32_t> (v);
            bytes.push_back (static_cast<uint8_t> (u & 0xff));
            bytes.push_back (static_cast<uint8_t> ((u >> 8) & 0xff));
            bytes.push_back (static_cast<uint8_t> ((u >> 16) & 0xff));
        }
    }

    // Written beside the target and renamed, so a failed run leaves no half file.
    const std::string temporary = std::string (argv[1]) + ".tmp";
    std::ofstream file (temporary, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    file.close();
    if (! file || std::rename (temporary.c_str(), argv[1]) != 0)
    {
        std::fprintf (stderr, "could not write %s\n", argv[1]);
        std::remove (temporary.c_str());
        return 1;
    }
    return 0;
}
