#include "effects/BbdLine.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <emmintrin.h>

namespace
{
// A very broad (Q 0.1) low shelf of -6 dB; its corner is a fixed fraction of the rate.
constexpr float shelfFrequencyAt44100Hz = 3.0f;
constexpr float shelfQ = 0.1f;

float shelfGain() noexcept { return std::pow (10.0f, -0.3f); } // -6 dB

// Four sections of Q = 1 / (2 cos ((2i + 1) pi / 16)) make an eighth-order Butterworth.
float butterworthQ (int section) noexcept
{
    constexpr int order = 8;
    return static_cast<float> (1.0 / (2.0 * std::cos ((2.0 * section + 1.0) * juce::MathConstants<double>::pi / (2.0 * order))));
}

constexpr int shortestHoldSamples = 1;
constexpr int longestHoldSamples = 100;
constexpr float preGain = juce::MathConstants<float>::halfPi;
constexpr float postGain = 2.0f / juce::MathConstants<float>::pi;

// Reading before writing, a delay of one sample is the shortest there is.
constexpr float shortestDelaySamples = 1.0f;
constexpr float longestDelaySamples = static_cast<float> (192000);

// The chip's reconstruction filter follows its clock, between 20 Hz and just
// under the host's Nyquist frequency.
constexpr float lowestCutoffHz = 20.0f;
constexpr double highestCutoffPerRate = 0.49;

int previousPosition (int position, int size) noexcept
{
    return position == 0 ? size - 1 : position - 1;
}

// Coefficients of x^17 .. x^1 and of x^16 .. x^0 in the series of sine and cosine.
constexpr double sineTerms[] = { 1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0,
                                 -1.0 / 39916800.0, 1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0, 1.0 };
constexpr double cosineTerms[] = { 1.0 / 20922789888000.0, -1.0 / 87178291200.0, 1.0 / 479001600.0,
                                   -1.0 / 3628800.0, 1.0 / 40320.0, -1.0 / 720.0, 1.0 / 24.0, -1.0 / 2.0, 1.0 };

inline float tangentPrewarp (float cutoffHz, double rate) noexcept
{
    // Below 0.49 pi, sine over cosine from their series to x^17 and x^16: the
    // tangent within about 1e-11 of its value, before the rounding to float.
    const double x = static_cast<double> (cutoffHz * juce::MathConstants<float>::pi) / rate;
    const double x2 = x * x;
    double sine = 0.0, cosine = 0.0;
    for (size_t i = 0; i < std::size (sineTerms); ++i)
    {
        sine = sine * x2 + sineTerms[i];
        cosine = cosine * x2 + cosineTerms[i];
    }
    return static_cast<float> (x * sine / cosine);
}

// The arctangent's series, z^15 .. z^3 over z^3, after its reductions.
constexpr float arctangentTerms[] = { -1.0f / 15.0f, 1.0f / 13.0f, -1.0f / 11.0f, 1.0f / 9.0f,
                                      -1.0f / 7.0f, 1.0f / 5.0f, -1.0f / 3.0f };
constexpr float arctangentSqrt3 = 1.7320508f;
constexpr float arctangentShiftAbove = 0.26794919f; // tan (pi / 12)

inline float saturationArctangent (float x) noexcept
{
    // Reduced to 0..tan (pi / 12) by 1 / |x| and by the pi / 6 shift, then its
    // series to z^15: within a few float roundings of atan.
    const float a = std::abs (x);
    const bool inverted = a > 1.0f;
    float z = inverted ? 1.0f / a : a;
    const bool shifted = z > arctangentShiftAbove;
    z = shifted ? (z * arctangentSqrt3 - 1.0f) / (z + arctangentSqrt3) : z;
    const float z2 = z * z;
    float p = arctangentTerms[0];
    for (size_t i = 1; i < std::size (arctangentTerms); ++i)
        p = p * z2 + arctangentTerms[i];
    float y = z + z * z2 * p;
    if (shifted)
        y += juce::MathConstants<float>::pi / 6.0f;
    if (inverted)
        y = juce::MathConstants<float>::halfPi - y;
    return std::copysign (y, x);
}

// tangentPrewarp for two cutoffs, operation for operation.
inline __m128 tangentPrewarpLanes (__m128 cutoffHz, __m128d rate) noexcept
{
    const __m128d x = _mm_div_pd (_mm_cvtps_pd (_mm_mul_ps (cutoffHz, _mm_set1_ps (juce::MathConstants<float>::pi))), rate);
    const __m128d x2 = _mm_mul_pd (x, x);
    __m128d sine = _mm_setzero_pd(), cosine = _mm_setzero_pd();
    for (size_t i = 0; i < std::size (sineTerms); ++i)
    {
        sine = _mm_add_pd (_mm_mul_pd (sine, x2), _mm_set1_pd (sineTerms[i]));
        cosine = _mm_add_pd (_mm_mul_pd (cosine, x2), _mm_set1_pd (cosineTerms[i]));
    }
    return _mm_cvtpd_ps (_mm_div_pd (_mm_mul_pd (x, sine), cosine));
}

inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

// saturationArctangent for four values, operation for operation, without branches.
inline __m128 saturationArctangentLanes (__m128 x) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 a = _mm_andnot_ps (signBit, x);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 sqrt3 = _mm_set1_ps (arctangentSqrt3);
    const __m128 inverted = _mm_cmpgt_ps (a, one);
    __m128 z = select (inverted, _mm_div_ps (one, a), a);
    const __m128 shifted = _mm_cmpgt_ps (z, _mm_set1_ps (arctangentShiftAbove));
    z = select (shifted, _mm_div_ps (_mm_sub_ps (_mm_mul_ps (z, sqrt3), one), _mm_add_ps (z, sqrt3)), z);
    const __m128 z2 = _mm_mul_ps (z, z);
    __m128 p = _mm_set1_ps (arctangentTerms[0]);
    for (size_t i = 1; i < std::size (arctangentTerms); ++i)
        p = _mm_add_ps (_mm_mul_ps (p, z2), _mm_set1_ps (arctangentTerms[i]));
    __m128 y = _mm_add_ps (z, _mm_mul_ps (_mm_mul_ps (z, z2), p));
    y = select (shifted, _mm_add_ps (y, _mm_set1_ps (juce::MathConstants<float>::pi / 6.0f)), y);
    y = select (inverted, _mm_sub_ps (_mm_set1_ps (juce::MathConstants<float>::halfPi), y), y);
    return _mm_or_ps (_mm_andnot_ps (signBit, y), _mm_and_ps (signBit, x));
}
} // namespace

float BbdLine::prewarp (float cutoffHz, double rate) noexcept
{
    return tangentPrewarp (cutoffHz, rate);
}

float BbdLine::arctangent (float x) noexcept
{
    return saturationArctangent (x);
}

BbdLine::BbdLine()
{
    designFilters();
}

void BbdLine::designFilters() noexcept
{
    shelf.setFrequency (shelfFrequencyAt44100Hz);
    shelf.setQ (shelfQ);
    shelf.setGain (shelfGain());

    for (int i = 0; i < numSections; ++i)
        sections[static_cast<size_t> (i)].setQ (butterworthQ (i));
    prewarpedCutoffHz = -1.0f;

    hold = SampleHold {};
}

void BbdLine::prepare (double newSampleRate, int /*maximumBlockSize*/)
{
    sampleRate = newSampleRate;
    ring.assign (static_cast<size_t> (numChannels) * ringSize, 0.0f);

    shelf.setFrequency (static_cast<float> (sampleRate) * shelfFrequencyAt44100Hz / 44100.0f);
    shelf.prepare (sampleRate, numChannels);

    for (auto& s : sections)
        s.prepare (sampleRate, numChannels);
    prewarpedCutoffHz = -1.0f;

    prepared = true;
    reset();
}

void BbdLine::reset()
{
    if (! prepared)
        return;

    std::fill (ring.begin(), ring.end(), 0.0f);
    readPosition.fill (0);
    writePosition.fill (0);
    shelf.reset (0.0f);
    delaySeconds.fill (static_cast<double> (stages) / (2.0 * clockHz));
    for (auto& s : sections)
        s.reset();
    // A value held from before would sound on into the silence after.
    hold.counter.fill (0);
    hold.held.fill (0.0f);
}

inline BbdLine::Tap BbdLine::tapFor (float delaySamples) noexcept
{
    const float delay = std::min (std::max (shortestDelaySamples, delaySamples), longestDelaySamples);
    Tap tap { static_cast<int> (std::floor (delay)), 0.0f };
    tap.fraction = delay - static_cast<float> (tap.whole);
    // The interpolator reads one sample earlier and one fraction further.
    if (tap.whole >= 1)
    {
        tap.fraction += 1.0f;
        --tap.whole;
    }
    return tap;
}

inline float BbdLine::readTap (const float* samples, int position, Tap tap) noexcept
{
    int index1 = position + tap.whole;
    if (index1 >= ringSize)
        index1 -= ringSize;
    const int index2 = index1 + 1 < ringSize ? index1 + 1 : index1 + 1 - ringSize;
    const int index3 = index2 + 1 < ringSize ? index2 + 1 : index2 + 1 - ringSize;
    const int index4 = index3 + 1 < ringSize ? index3 + 1 : index3 + 1 - ringSize;

    const float d = tap.fraction;
    const float d1 = d - 1.0f;
    const float d2 = d - 2.0f;
    const float d3 = d - 3.0f;
    const float c1 = -d1 * d2 * d3 / 6.0f;
    const float c2 = d2 * d3 * 0.5f;
    const float c3 = -d1 * d3 * 0.5f;
    const float c4 = d1 * d2 / 6.0f;
    return samples[index1] * c1 + d * (samples[index2] * c2 + samples[index3] * c3 + samples[index4] * c4);
}

inline float BbdLine::cutoffFor (double clock) const noexcept
{
    const float highestCutoffHz = static_cast<float> (highestCutoffPerRate * sampleRate);
    if (! (cutoffFactor > 0.0f))
        return highestCutoffHz;
    const float x = static_cast<float> (clock) * 0.5f * cutoffFactor;
    return x < lowestCutoffHz ? lowestCutoffHz : std::min (highestCutoffHz, x);
}

void BbdLine::updateClock (int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    const double seconds = static_cast<double> (stages) / (clockHz * 2.0);
    delaySeconds[ch] = seconds;
    delayTap = tapFor (static_cast<float> (seconds * sampleRate));

    // The cutoff rests at its ceiling for much of the sweep: the tangent and the
    // sections' coefficients are taken again only when it moves.
    const float cutoffHz = cutoffFor (clockHz);
    if (! (cutoffHz == prewarpedCutoffHz && sampleRate == prewarpedRate))
    {
        const float g = tangentPrewarp (cutoffHz, sampleRate);
        for (auto& s : sections)
            s.setPrewarpedCutoff (cutoffHz, g);
        prewarpedCutoffHz = cutoffHz;
        prewarpedRate = sampleRate;
    }

    hold.periodSamples = holdPeriodFor (clockHz);
}

inline int BbdLine::holdPeriodFor (double clock) const noexcept
{
    // The power below is the ratio of rate to clock within a few parts in 10^7; away
    // from a whole ratio its floor is that of the ratio itself, taken without
    // logarithms. At a clock at or above the rate the power is of 0: period 1.
    constexpr double certainMargin = 1.0e-4;
    if (clock >= sampleRate)
        return shortestHoldSamples;
    const double ratio = sampleRate / clock;
    if (ratio > 1.0 && ratio < static_cast<double> (longestHoldSamples) - 1.0)
    {
        const double whole = std::floor (ratio);
        if (ratio - whole > certainMargin * ratio && whole + 1.0 - ratio > certainMargin * ratio)
            return static_cast<int> (whole);
    }

    // One held value per clock period, as the chip's buckets step the signal:
    // samples per clock, 1 to 100, through its logarithm. The single-precision
    // power may land just under a whole ratio, and the floor keeps that.
    double position = 0.0;
    if (clock < sampleRate)
        position = std::clamp ((std::log10 (sampleRate / clock) - std::log10 (static_cast<double> (shortestHoldSamples)))
                                   / (std::log10 (static_cast<double> (longestHoldSamples)) - std::log10 (static_cast<double> (shortestHoldSamples))),
                               0.0, 1.0);
    const float logShortest = std::log10 (static_cast<float> (shortestHoldSamples));
    const float logLongest = std::log10 (static_cast<float> (longestHoldSamples));
    const float periodSamples = std::pow (10.0f, static_cast<float> (logShortest + (logLongest - logShortest) * position));
    return static_cast<int> (std::floor (periodSamples));
}

float BbdLine::read (int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    float y = readTap (channelRing (channel), readPosition[ch], delayTap);
    readPosition[ch] = previousPosition (readPosition[ch], ringSize);

    y = sections[0].processSample (channel, y);

    // At or past the period, not only at it: the period shrinks while the clock
    // speeds up, and a counter left above it must still renew the held value.
    if (++hold.counter[ch] >= hold.periodSamples)
    {
        hold.counter[ch] = 0;
        hold.held[ch] = y;
    }
    y = hold.held[ch];

    for (size_t i = 1; i < sections.size(); ++i)
        y = sections[i].processSample (channel, y);
    y = shelf.processSample (channel, y);

    return saturationArctangent (y * preGain) * postGain;
}

void BbdLine::write (int channel, float x) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    channelRing (channel)[writePosition[ch]] = x;
    writePosition[ch] = previousPosition (writePosition[ch], ringSize);
}

void BbdLine::process (const double* const* clocksHz, const float* const* input, float* const* output, int numSamples) noexcept
{
    if (! prepared)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill (output[ch], output[ch] + std::max (0, numSamples), 0.0f);
        return;
    }
    if (numSamples <= 0)
        return;

    // Everything one channel carries from sample to sample, in locals.
    struct Run
    {
        float* samples;
        int readAt, writeAt, counter;
        float held;
        std::array<SvfSection::State, numSections> states;
        IirFilter::State shelfState;
    };
    alignas (16) std::array<float, numSections> k {};
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = sections[i].getK();
    shelf.takePendingDesign();

    std::array<Run, numChannels> runs;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto c = static_cast<size_t> (ch);
        auto& r = runs[c];
        r.samples = channelRing (ch);
        r.readAt = readPosition[c];
        r.writeAt = writePosition[c];
        r.counter = hold.counter[c];
        r.held = hold.held[c];
        for (size_t i = 0; i < r.states.size(); ++i)
            r.states[i] = sections[i].getState (ch);
        r.shelfState = shelf.getState (ch);
    }

    // The chain through the sections is long and each stage's state short: the
    // line runs stage by stage over short chunks, both channels side by side in
    // each, so that every loop is bound by one recursion only and nothing waits
    // on the coefficients' divisions.
    //   0: delay taps, cutoffs, coefficients and hold periods, for every sample;
    //   1: first section and sample-and-hold, reading and writing the ring;
    //   2: the other three sections;
    //   3: shelf, then the saturation four samples at a time.
    constexpr int chunk = 64;
    struct Coefficients
    {
        alignas (16) std::array<float, numSections> gk, a1;
    };
    alignas (16) std::array<std::array<float, chunk>, numChannels> cutoffs {}, g {}, held {};
    std::array<std::array<Coefficients, chunk>, numChannels> coefficients;
    std::array<std::array<Tap, chunk>, numChannels> taps;
    std::array<std::array<int, chunk>, numChannels> periods;

    const double n = static_cast<double> (stages);
    const __m128d rate = _mm_set1_pd (sampleRate);
    const __m128 k4 = _mm_load_ps (k.data());
    const __m128 one = _mm_set1_ps (1.0f);
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int length = std::min (chunk, numSamples - start);
        const int evenLength = (length + 1) & ~1;

        for (size_t c = 0; c < numChannels; ++c)
        {
            for (int s = 0; s < length; ++s)
            {
                const auto i = static_cast<size_t> (s);
                const double clock = clocksHz[c][start + s];
                taps[c][i] = tapFor (static_cast<float> (n / (clock * 2.0) * sampleRate));
                cutoffs[c][i] = cutoffFor (clock);
                periods[c][i] = holdPeriodFor (clock);
            }
            if (length < evenLength)
                cutoffs[c][static_cast<size_t> (length)] = cutoffs[c][static_cast<size_t> (length - 1)];
            for (int s = 0; s < evenLength; s += 2)
            {
                const auto i = static_cast<size_t> (s);
                // Two floats in and out through the 64-bit moves, which may alias them.
                const __m128 pair = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (cutoffs[c].data() + i)));
                _mm_storel_epi64 (reinterpret_cast<__m128i*> (g[c].data() + i), _mm_castps_si128 (tangentPrewarpLanes (pair, rate)));
            }
            for (int s = 0; s < length; ++s)
            {
                const auto i = static_cast<size_t> (s);
                const __m128 gs = _mm_set1_ps (g[c][i]);
                const __m128 gk = _mm_add_ps (k4, gs);
                _mm_store_ps (coefficients[c][i].gk.data(), gk);
                _mm_store_ps (coefficients[c][i].a1.data(), _mm_div_ps (one, _mm_add_ps (_mm_mul_ps (gk, gs), one)));
            }
        }

        for (int s = 0; s < length; ++s)
        {
            const auto i = static_cast<size_t> (s);
            for (size_t c = 0; c < numChannels; ++c)
            {
                auto& r = runs[c];
                const auto& kept = coefficients[c][i];
                const float y = SvfSection::tick (readTap (r.samples, r.readAt, taps[c][i]), g[c][i], kept.gk[0], kept.a1[0], r.states[0]);
                r.readAt = previousPosition (r.readAt, ringSize);
                r.samples[r.writeAt] = input[c][start + s];
                r.writeAt = previousPosition (r.writeAt, ringSize);

                // At or past the period, not only at it: the period shrinks while the clock
                // speeds up, and a counter left above it must still renew the held value.
                if (++r.counter >= periods[c][i])
                {
                    r.counter = 0;
                    r.held = y;
                }
                held[c][i] = r.held;
            }
        }

        for (int s = 0; s < length; ++s)
        {
            const auto i = static_cast<size_t> (s);
            for (size_t c = 0; c < numChannels; ++c)
            {
                auto& r = runs[c];
                const auto& kept = coefficients[c][i];
                float y = held[c][i];
                for (size_t j = 1; j < numSections; ++j)
                    y = SvfSection::tick (y, g[c][i], kept.gk[j], kept.a1[j], r.states[j]);
                held[c][i] = shelf.tick (y, r.shelfState) * preGain;
            }
        }

        for (size_t c = 0; c < numChannels; ++c)
        {
            int s = 0;
            for (; s + 4 <= length; s += 4)
                _mm_storeu_ps (output[c] + start + s, _mm_mul_ps (saturationArctangentLanes (_mm_load_ps (held[c].data() + s)),
                                                                   _mm_set1_ps (postGain)));
            for (; s < length; ++s)
                output[c][start + s] = saturationArctangent (held[c][static_cast<size_t> (s)]) * postGain;
        }
    }

    // What the last sample of the last channel left, as updateClock leaves it.
    const double lastClock = clocksHz[numChannels - 1][numSamples - 1];
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto c = static_cast<size_t> (ch);
        const auto& r = runs[c];
        delaySeconds[c] = n / (clocksHz[ch][numSamples - 1] * 2.0);
        readPosition[c] = r.readAt;
        writePosition[c] = r.writeAt;
        hold.counter[c] = r.counter;
        hold.held[c] = r.held;
        for (size_t i = 0; i < r.states.size(); ++i)
            sections[i].setState (ch, r.states[i]);
        shelf.setState (ch, r.shelfState);
    }
    clockHz = lastClock;
    updateClock (numChannels - 1);
}
