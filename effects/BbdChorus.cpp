#include "effects/BbdChorus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

struct ModeSettings
{
    float rateQ60Hz;
    float rateQ6Hz;
    MultiChannelLfo::Waveform waveform;
    double shortestDelaySeconds;
    double longestDelaySeconds;
    bool channelsApart; // the second channel runs at the stereo phase offset
};

constexpr std::array<ModeSettings, 3> modeSettings { {
    { 0.513f, 0.4f, MultiChannelLfo::Waveform::triangle, 0.00166, 0.00535, true },  // I
    { 0.863f, 0.67f, MultiChannelLfo::Waveform::triangle, 0.00166, 0.00535, true }, // II
    { 9.75f, 8.06f, MultiChannelLfo::Waveform::sine, 0.0033, 0.0037, false },       // I+II
} };

constexpr float inputHighPassHz = 15.915494f;
constexpr float inputLowPassHz = 7234.3154f;
constexpr float outputLowPass1Hz = 18000.0f;
constexpr float outputLowPass2Hz = 14500.0f;
constexpr float outputGain = 1.41253757f; // powf (10, 0.15): +3 dB

// The clock that reset starts the line at: that of a 3.3 ms delay.
constexpr double resetDelaySeconds = 0.0033;

// 10^y as 2^n e^r, with n whole and 0 <= r < ln 2, from the series of e^r to r^13.
constexpr double log2Of10 = 3.321928094887362;
constexpr double ln2 = 0.6931471805599453;
constexpr double exponentialTerms[] = { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                        1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0,
                                        1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 };
constexpr double seriesRange = 1000.0; // |y log2 10| below this; the library's power beyond

inline double powerOfTen (double y) noexcept
{
    const double t = y * log2Of10;
    if (! (t > -seriesRange && t < seriesRange))
        return std::pow (10.0, y);

    int whole = static_cast<int> (t);
    if (static_cast<double> (whole) > t)
        --whole;
    const double r = (t - static_cast<double> (whole)) * ln2;
    double e = 0.0;
    for (const double term : exponentialTerms)
        e = e * r + term;

    const auto bits = static_cast<std::uint64_t> (whole + 1023) << 52;
    double twoToWhole = 0.0;
    std::memcpy (&twoToWhole, &bits, sizeof (twoToWhole));
    return e * twoToWhole;
}

// powerOfTen for two values, operation for operation; false when either lies
// outside the series' range.
inline bool powerOfTenLanes (__m128d y, double* result) noexcept
{
    const __m128d t = _mm_mul_pd (y, _mm_set1_pd (log2Of10));
    const __m128d inRange = _mm_and_pd (_mm_cmpgt_pd (t, _mm_set1_pd (-seriesRange)), _mm_cmplt_pd (t, _mm_set1_pd (seriesRange)));
    if (_mm_movemask_pd (inRange) != 3)
        return false;

    __m128d whole = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (t));
    whole = _mm_sub_pd (whole, _mm_and_pd (_mm_cmpgt_pd (whole, t), _mm_set1_pd (1.0)));
    const __m128d r = _mm_mul_pd (_mm_sub_pd (t, whole), _mm_set1_pd (ln2));
    __m128d e = _mm_setzero_pd();
    for (const double term : exponentialTerms)
        e = _mm_add_pd (_mm_mul_pd (e, r), _mm_set1_pd (term));

    const __m128i biased = _mm_add_epi32 (_mm_cvttpd_epi32 (whole), _mm_set1_epi32 (1023));
    const __m128i bits = _mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52);
    _mm_storeu_pd (result, _mm_mul_pd (e, _mm_castsi128_pd (bits)));
    return true;
}

// Two filters in series over both channels side by side, then the gain (1 is exact).
void filterInSeries (OnePoleLowpass& first, OnePoleLowpass& second, const float* const* input, float* const* output,
                     int numSamples, float gain) noexcept
{
    std::array<float, 2> firstState { first.getState (0), first.getState (1) };
    std::array<float, 2> secondState { second.getState (0), second.getState (1) };
    for (int i = 0; i < numSamples; ++i)
        for (size_t ch = 0; ch < 2; ++ch)
            output[ch][i] = second.tick (first.tick (input[ch][i], firstState[ch]), secondState[ch]) * gain;
    for (int ch = 0; ch < 2; ++ch)
    {
        first.setState (ch, firstState[static_cast<size_t> (ch)]);
        second.setState (ch, secondState[static_cast<size_t> (ch)]);
    }
}

double wrapPhase (double phase) noexcept
{
    while (phase >= twoPi)
        phase -= twoPi;
    while (phase < 0.0)
        phase += twoPi;
    return std::min (phase, twoPi);
}
} // namespace

BbdChorus::BbdChorus()
{
    lfo.setWaveform (MultiChannelLfo::Waveform::triangle);

    inputHighPass.setMode (OnePoleLowpass::Mode::highPass);
    inputHighPass.setCutoff (inputHighPassHz);
    inputLowPass.setCutoff (inputLowPassHz);
    outputLowPass1.setCutoff (outputLowPass1Hz);
    setOutputCutoff (outputLowPass2Hz);

    // Usable at once, at the default rate; the owner prepares it for real.
    constexpr double defaultSampleRate = 44100.0;
    constexpr int defaultBlockSize = 512;
    prepare (defaultSampleRate, defaultBlockSize);
}

void BbdChorus::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;

    lfo.prepare (sampleRate, BbdLine::numChannels);
    line.prepare (sampleRate, maximumBlockSize);
    for (auto* f : { &inputHighPass, &inputLowPass, &outputLowPass1, &outputLowPass2 })
        f->prepare (sampleRate);

    // Below 44.1 kHz keep every corner under Nyquist. Each prepare starts again
    // from the chosen corners, so one lowered for a low rate opens again when
    // the host returns to a higher one.
    if (sampleRate < 44100.0)
    {
        const auto limitHz = static_cast<float> (sampleRate * 0.5 - 1.0);
        inputHighPass.setCutoff (std::min (limitHz, inputHighPassHz));
        inputLowPass.setCutoff (std::min (limitHz, inputLowPassHz));
        outputLowPass2.setCutoff (std::min (limitHz, outputLowPass2Hz));
        outputLowPass1.setCutoff (std::min (limitHz, outputLowPass1Hz));
    }
    else
    {
        inputHighPass.setCutoff (inputHighPassHz);
        inputLowPass.setCutoff (inputLowPassHz);
        outputLowPass2.setCutoff (outputCutoffHz);
        outputLowPass1.setCutoff (outputLowPass1Hz);
    }

    updateModulation();
    reset();
}

void BbdChorus::reset()
{
    line.reset();
    lfo.reset (0.0);
    for (auto* f : { &inputHighPass, &inputLowPass, &outputLowPass1, &outputLowPass2 })
        f->reset();

    if (modeSettings[static_cast<size_t> (mode)].channelsApart)
        lfo.setPhase (1, wrapPhase (static_cast<double> (stereoPhase) * juce::MathConstants<double>::halfPi));

    if (sampleRate > 0.0)
    {
        line.setClock (static_cast<double> (stages) / (2.0 * resetDelaySeconds));
        line.reset();
    }
}

void BbdChorus::setMode (int newMode) noexcept
{
    mode = std::clamp (newMode, static_cast<int> (modeI), static_cast<int> (modeIAndII));
    settingsChanged.exchange (true);
}

void BbdChorus::setModel (bool q60) noexcept
{
    modelQ60 = q60;
    settingsChanged.exchange (true);
}

void BbdChorus::setRate (float v) noexcept
{
    // 0.1 at 0, 1 at 0.5, 4 at 1: finer steps below the middle than above it.
    rateMultiplier = v > 0.5f ? (v - 0.5f) * 3.0f * 2.0f + 1.0f
                              : v * 0.9f * 2.0f + 0.1f;
    settingsChanged.exchange (true);
}

void BbdChorus::setStereoPhase (float amount) noexcept
{
    stereoPhase = 2.0f * amount;
    updateModulation();
}

void BbdChorus::setOutputCutoff (float hz) noexcept
{
    outputCutoffHz = hz;
    outputLowPass2.setCutoff (hz);
}

void BbdChorus::setStages (int newStages) noexcept
{
    stages = newStages;
    line.setStages (newStages);
}

void BbdChorus::updateModulation() noexcept
{
    const auto& settings = modeSettings[static_cast<size_t> (mode)];
    const float rateHz = (modelQ60 ? settings.rateQ60Hz : settings.rateQ6Hz) * rateMultiplier;
    lfo.setFrequency (rateHz);
    lfo.setWaveform (settings.waveform);
    applyStereoPhase();
}

void BbdChorus::applyStereoPhase() noexcept
{
    const double first = lfo.getPhase (0);
    if (modeSettings[static_cast<size_t> (mode)].channelsApart)
        lfo.setPhase (1, wrapPhase (first + static_cast<double> (stereoPhase) * juce::MathConstants<double>::halfPi));
    else
        lfo.setPhase (1, std::clamp (first, 0.0, twoPi));
}

void BbdChorus::takeSettings() noexcept
{
    // A plain load first: the exchange, a full barrier, only when a setter ran.
    if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false))
        updateModulation();

    // The clock range's logarithms change only with mode, depth and stages.
    if (! (mode == clockRangeMode && depth == clockRangeDepth && stages == clockRangeStages))
    {
        const auto& settings = modeSettings[static_cast<size_t> (mode)];
        const double a = settings.shortestDelaySeconds;
        const double b = settings.longestDelaySeconds;
        const double c = a + 2.0 * static_cast<double> (depth) * (b - a); // b at depth 0.5

        // Clock between that of the longest and the shortest delay.
        const double n = static_cast<double> (stages);
        const double slowestClockHz = n / (c + c);
        const double fastestClockHz = n / (a + a);
        logFastestClock = std::log10 (fastestClockHz);
        logSlowestClock = std::log10 (slowestClockHz);
        clockRangeMode = mode;
        clockRangeDepth = depth;
        clockRangeStages = stages;
    }
}

inline double BbdChorus::clockFor (float lfoValue) const noexcept
{
    // Swept exponentially, so the delay moves geometrically from a to c.
    const double v = static_cast<double> (lfoValue) * 0.5 + 0.5;
    return powerOfTen (logFastestClock + (logSlowestClock - logFastestClock) * v);
}

float BbdChorus::processSample (int channel, float x) noexcept
{
    takeSettings();

    const float w = inputLowPass.processSample (channel, inputHighPass.processSample (channel, x));
    line.setClock (clockFor (lfo.tick (channel)));
    line.updateClock (channel);
    float y = line.read (channel);
    y = outputLowPass2.processSample (channel, outputLowPass1.processSample (channel, y));
    line.write (channel, w);
    return y * outputGain;
}

void BbdChorus::process (const float* const* input, float* const* output, int numSamples) noexcept
{
    takeSettings();

    // Stage by stage over chunks of the block; the two channels share nothing
    // that one's sample leaves for the other's, so each stage runs them side by side.
    constexpr int chunkSamples = 128;
    constexpr int channels = BbdLine::numChannels;
    std::array<std::array<float, chunkSamples>, channels> w, y;
    std::array<std::array<double, chunkSamples>, channels> clocks;
    for (int start = 0; start < numSamples; start += chunkSamples)
    {
        const int n = std::min (chunkSamples, numSamples - start);

        const float* const chunkInput[] = { input[0] + start, input[1] + start };
        float* const lineInput[] = { w[0].data(), w[1].data() };
        filterInSeries (inputHighPass, inputLowPass, chunkInput, lineInput, n, 1.0f);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto& c = clocks[static_cast<size_t> (ch)];
            auto& values = y[static_cast<size_t> (ch)]; // the oscillator's, until the line writes its own
            lfo.tick (ch, values.data(), n);
            const __m128d half = _mm_set1_pd (0.5);
            const __m128d logFastest = _mm_set1_pd (logFastestClock);
            const __m128d logRange = _mm_set1_pd (logSlowestClock - logFastestClock);
            size_t i = 0;
            for (; i + 2 <= static_cast<size_t> (n); i += 2)
            {
                // clockFor, two samples at a time.
                const __m128d v = _mm_add_pd (_mm_mul_pd (_mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (values.data() + i)))), half), half);
                if (! powerOfTenLanes (_mm_add_pd (logFastest, _mm_mul_pd (logRange, v)), c.data() + i))
                {
                    c[i] = clockFor (values[i]);
                    c[i + 1] = clockFor (values[i + 1]);
                }
            }
            for (; i < static_cast<size_t> (n); ++i)
                c[i] = clockFor (values[i]);
        }

        const double* clockChannels[] = { clocks[0].data(), clocks[1].data() };
        float* const lineOutput[] = { y[0].data(), y[1].data() };
        line.process (clockChannels, lineInput, lineOutput, n);

        float* const chunkOutput[] = { output[0] + start, output[1] + start };
        filterInSeries (outputLowPass1, outputLowPass2, lineOutput, chunkOutput, n, outputGain);
    }
}
