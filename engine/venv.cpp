/*
 * Steps an exponential envelope once per block of 16 oversampled samples. EnvelopeRates::set()
 * turns the four rows into per-block coefficients, and VoiceEnvelope::step() applies the one its
 * stage calls for, moving itself from attack to decay and from either release to idle. The other
 * stage changes come from whoever writes stage. The coefficients hold for one sample rate, so a
 * new rate needs another set().
 */
#include "engine/venv.h"

#include "engine/blocksize.h"

#include <algorithm>
#include <cmath>

namespace
{
// Seconds in which the remaining distance halves, for rows 0..10.
constexpr float envelopeTimes[11] = { 0.00045f, 0.0025f, 0.0078f, 0.025f, 0.077f, 0.24f,
                                      0.44f, 0.814f, 1.5f, 2.5f, 4.2f };
constexpr float fastReleaseFactor = 0.98f;
constexpr float silentLevel = 1.0e-5f;
constexpr float attackGoal = 2.0f; // aims past 1 so the attack ends in finite time
} // namespace

float EnvelopeRates::timeSeconds (float row) noexcept
{
    if (! (row > 0.0f))
        return envelopeTimes[0];
    if (row >= 10.0f)
        return envelopeTimes[10];
    const int i = static_cast<int> (row);
    const float frac = row - static_cast<float> (i);
    return envelopeTimes[i] + (envelopeTimes[i + 1] - envelopeTimes[i]) * frac;
}

float EnvelopeRates::decayCoefficient (float row, float oversampledRate) noexcept
{
    // The distance left after one block: 2^(-16 / samples per halving).
    return std::exp2 (-static_cast<float> (subBlockSize) / (timeSeconds (row) * oversampledRate));
}

float EnvelopeRates::attackCoefficient (float row, float oversampledRate) noexcept
{
    const float c = decayCoefficient (row, oversampledRate);
    // Below row 1 the coefficient shrinks towards 0. At row 0 the attack fraction is 1, so one
    // step lands on 2 and is cut to 1.
    return row < 1.0f ? c * std::max (0.0f, row) : c; // an attack of 0 is instant
}

void EnvelopeRates::set (float attackRow, float decayRow, float sustainRow, float releaseRow, float oversampledRate) noexcept
{
    attack = 1.0f - attackCoefficient (attackRow, oversampledRate);
    decay = 1.0f - decayCoefficient (decayRow, oversampledRate);
    sustain = sustainRow * 0.1f;
    release = decayCoefficient (releaseRow, oversampledRate);
}

float VoiceEnvelope::step (const EnvelopeRates& rates) noexcept
{
    switch (stage)
    {
        case fastRelease:
        case release:
            // The fast release ignores the rows: from level 1 it takes 570 blocks to fall below
            // silentLevel. Without that floor the level would only creep towards 0 and the stage
            // would not reach idle.
            level *= stage == fastRelease ? fastReleaseFactor : rates.release;
            if (level < silentLevel)
            {
                stage = idle;
                level = 0.0f;
            }
            break;

        case jumpToSustain:
            // The decay step below then adds nothing, as level already equals sustain.
            level = rates.sustain;
            stage = decaySustain;
            [[fallthrough]];
        case decaySustain:
            level += (rates.sustain - level) * rates.decay;
            break;

        case startAttack:
            stage = attack;
            [[fallthrough]];
        case attack:
            // From 0, the distance to 2 halves just as level reaches 1, so from row 1 up the
            // attack lasts about one halving time.
            level += (attackGoal - level) * rates.attack;
            if (level > 1.0f)
            {
                level = 1.0f;
                stage = decaySustain;
            }
            break;

        default:
            break;
    }
    return level;
}
