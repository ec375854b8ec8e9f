/*
 * Turns a voice's note state and the panel rows into blocks of subBlockSize samples. A render
 * steps glide, LFO and envelopes, runs oscillator and noise, sets the filter, filters, and finally
 * applies the amplifier gain; renderBlock does this for one voice, renderGroup for several with
 * filters and amplifiers in SIMD lanes. The note functions make no sound themselves: they change
 * stages, gate and the restarted flag, which the next render picks up. prepare must run first with
 * a valid row pointer, because rendering reads the rows through it unchecked. The cutoff, glide
 * and age curves at the top feed these steps.
 */
#include "engine/veskvoice.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace
{
constexpr int numCutoffAnchors = 11;
constexpr float cutoffAnchorsHz[numCutoffAnchors] = { 10.0f, 20.0f, 46.0f, 107.0f, 248.0f, 574.0f,
                                                      1328.0f, 3071.0f, 7103.0f, 16429.0f, 38000.0f };

// Seconds for GLIDERATE 0 to 10, one entry per whole unit; glideTimeSeconds interpolates between
// them.
constexpr float glideTimes[11] = { 0.0f, 4.657e-6f, 3.726e-5f, 0.000125f, 0.0005615f, 0.0015209f,
                                   0.0035466f, 0.006859f, 0.010176f, 0.0144021f, 0.019683f };

constexpr float highestNote = 127.0f;
constexpr float bendPitchDepth = 1.2f;      // semitones per BENDDCO unit at full bend
constexpr float modWheelPitchDepth = 2.4f;  // semitones per MODDCO unit off centre
constexpr float tuneDepth = 1.4f;           // semitones per TUNE unit off centre
constexpr float fatnessDepth = 0.05f;       // semitones per FATNESS unit at the group's edge
constexpr float bipolarCentre = 5.0f;       // rows 63..65 read around this
constexpr float subLevelPerUnit = 0.05f;
constexpr float noiseLevelPerUnit = 0.05f;
// Noise rows at or below this skip the noise generator for the block.
constexpr float noiseThreshold = 0.0001f;
constexpr float amplifierHeadroom = 1.5f;
constexpr float activeAmplitude = 0.001f;
constexpr float activeGateLevel = 1.0f / 2048.0f;
constexpr float restartDelaySeconds = 0.0018f; // filter excitation after a note start

// Fills ten entries per anchor interval, multiplying by the tenth root of the interval's ratio.
// Entry 25 lies halfway between 46 and 107 Hz on a logarithmic scale, at about 70.2 Hz. Restarting
// from the anchor in each interval keeps rounding errors from building up.
std::array<float, CutoffTable::size> buildCutoffTable()
{
    std::array<float, CutoffTable::size> table {};
    for (int k = 0; k < numCutoffAnchors - 1; ++k)
    {
        const float ratio = std::pow (cutoffAnchorsHz[k + 1] / cutoffAnchorsHz[k], 0.1f);
        float hz = cutoffAnchorsHz[k];
        for (int i = 0; i < 10; ++i)
        {
            table[static_cast<size_t> (10 * k + i)] = hz;
            hz *= ratio;
        }
    }
    // The loops end at entry 99, so the last anchor is stored separately.
    table[CutoffTable::size - 1] = cutoffAnchorsHz[numCutoffAnchors - 1];
    return table;
}
} // namespace

const std::array<float, CutoffTable::size>& CutoffTable::get()
{
    static const std::array<float, size> table = buildCutoffTable();
    return table;
}

float CutoffTable::hzAt (float index) noexcept
{
    const auto& table = get();
    // Written as a negation so that a NaN index also lands on the first entry instead of reaching
    // the integer conversion.
    if (! (index > 0.0f))
        return table[0];
    if (index >= static_cast<float> (size - 1))
        return table[size - 1];
    // The two exits above leave i in 0..99, so reading entry u + 1 stays inside the table.
    const int i = static_cast<int> (index);
    const float frac = index - static_cast<float> (i);
    const auto u = static_cast<size_t> (i);
    return table[u] + (table[u + 1] - table[u]) * frac;
}

// Derives fixed, repeatable offsets from Age without a random source. At Age 0 the scale e is 0,
// so the offsets are 0 and the factors 1. At Age 10, e is 0.05; as each term is a sum of two
// sinusoids within -2..2, cutoff moves by at most 0.3 control units and level by at most 10
// percent. Age also shifts the sinusoids' arguments through d, so a voice's deviation can change
// sign as Age rises.
std::array<VoiceVariation, numVoiceVariations> buildVoiceVariations (float age) noexcept
{
    const float a = std::clamp (age, 0.0f, 10.0f);
    const float d = 0.1f * a + 0.5f;
    const float e = 0.005f * a;

    const float cutoffTerms[numVoiceVariations] = {
        std::sin (0.0f) + std::cos (-2.0f),
        std::cos (-0.5858f + d) + std::sin (1.0f + 2.0f * d),
        std::cos (0.8284f + 2.0f * d) + std::sin (2.0f + 4.0f * d),
        std::cos (2.2426f + 3.0f * d) + std::sin (3.0f + 6.0f * d),
        std::cos (3.6568f + 4.0f * d) + std::sin (4.0f + 8.0f * d),
        std::cos (5.0710f + 5.0f * d) + std::sin (5.0f + 10.0f * d),
    };
    const float amplitudeTerms[numVoiceVariations] = {
        std::cos (2.0f * d) + std::sin (-0.5858f),
        std::sin (0.8284f + d) + std::cos (1.0f + 4.0f * d),
        std::sin (2.2426f + 2.0f * d) + std::cos (2.0f + 6.0f * d),
        std::sin (3.6568f + 3.0f * d) + std::cos (3.0f + 8.0f * d),
        std::sin (5.0710f + 4.0f * d) + std::cos (4.0f + 10.0f * d),
        std::sin (6.4852f + 5.0f * d) + std::cos (5.0f + 12.0f * d),
    };

    std::array<VoiceVariation, numVoiceVariations> sets {};
    for (size_t k = 0; k < sets.size(); ++k)
    {
        sets[k].cutoffOffset = 3.0f * e * cutoffTerms[k];
        sets[k].amplitudeFactor = 1.0f + e * amplitudeTerms[k];
    }
    return sets;
}

float glideTimeSeconds (float glideRateRow) noexcept
{
    if (! (glideRateRow > 0.0f))
        return glideTimes[0];
    if (glideRateRow >= 10.0f)
        return glideTimes[10];
    const int i = static_cast<int> (glideRateRow);
    const float frac = glideRateRow - static_cast<float> (i);
    return glideTimes[i] + (glideTimes[i + 1] - glideTimes[i]) * frac;
}

// Moves at a constant rate in semitones per call, so wide intervals take longer than narrow ones.
// The 3 in the divisor caps the step at 0.75 semitone when the time is near zero. With GLIDERATE
// 10 at 176400 Hz the divisor is about 3475 and the step about 0.00065 semitone.
float glideTowards (float current, float target, float glideRateRow, float oversampledRate) noexcept
{
    if (current == target || glideRateRow == 0.0f)
        return target;
    const float step = 2.25f / (glideTimeSeconds (glideRateRow) * oversampledRate + 3.0f);
    // Clamping against the target prevents overshoot, and makes the equality test above succeed on
    // the next call.
    if (current < target)
        return std::min (current + step, target);
    return std::max (current - step, target);
}

VeskVoice::VeskVoice()
{
    CutoffTable::get(); // built here rather than in the first render
}

void VeskVoice::prepare (float newOversampledRate, const EngineParameterStore* engineParameters) noexcept
{
    const float r = newOversampledRate;
    oversampledRate = r;
    params = engineParameters;
    oscillator.setSampleRate (r);
    noise.setSampleRate (r);
    filter.setSampleRate (r);

    const auto blockSamples = static_cast<float> (subBlockSize);
    // The coefficients are built from half-lives: the amplifier closes half the remaining distance
    // in 2 ms, counted per sample, while the gate level does so in 0.45 ms, counted per block. At
    // 176400 Hz the per-sample value is about 0.00196. A change of subBlockSize therefore alters
    // the two gate values but not this one.
    smoothingCoefficient = 1.0f - std::exp2 (-1.0f / (0.002f * r));
    gateAttack = 1.0f - std::exp2 (-blockSamples / (0.00045f * r));
    // Unlike the two above, this is the factor that remains after a block, since amplifierTarget
    // multiplies the level by it.
    gateRelease = std::exp2 (-blockSamples / (EnvelopeRates::timeSeconds (0.5f) * r));
}

int VeskVoice::isActive() noexcept
{
    // An audible amplitude answers 1 whatever the stage, and leaves the tail counter as it is.
    if (amplitudeLevel > activeAmplitude)
        return 1;

    const int s = envelope1.stage;
    const bool gateMode = params != nullptr && params->getByte (EngineRow::VCAMODE) == 0;
    // In gate mode the amplifier follows gateLevel instead of envelope 1, so at these low stages
    // the gate level decides whether the voice still sounds. Once it has fallen to 1/2048 or less,
    // the tail count below takes over.
    if (gateMode && s <= VoiceEnvelope::fastRelease)
    {
        if (gateLevel > activeGateLevel)
        {
            tailCounter = tailBlocks;
            return 1;
        }
    }
    else if (s != VoiceEnvelope::idle)
    {
        tailCounter = tailBlocks;
        return s;
    }

    // The counter falls in renderSource, so the tail is measured in rendered blocks and not in
    // calls to this function.
    if (tailCounter > 0)
        return 1;
    tailCounter = 0;
    return 0;
}

// Amplitude and gate level are cleared, so the gain rises from silence even if the voice was
// sounding before; reuse leaves both alone.
void VeskVoice::startNoteFull (int newNote, int newVelocity, float newGlidePitch, float newUnisonOffset) noexcept
{
    note = newNote;
    setVelocity (newVelocity);
    glidePitch = newGlidePitch;
    unisonOffset = newUnisonOffset;
    amplitudeLevel = 0.0f;
    envelope1.stage = VoiceEnvelope::startAttack;
    envelope2.stage = VoiceEnvelope::startAttack;
    gate = 1.0f;
    sustained = false;
    restarted = true;
    gateLevel = 0.0f;
}

// glidePitch stays untouched, so the following renders glide from the old pitch to the new note.
// Without a retrigger the envelopes and the stored velocity carry on, and newVelocity is ignored.
void VeskVoice::startNote (int newNote, int newVelocity, bool retriggerEnvelopes) noexcept
{
    note = newNote;
    gate = 1.0f;
    if (retriggerEnvelopes)
    {
        retrigger();
        // A velocity of zero or less keeps the previous one.
        if (newVelocity > 0)
            setVelocity (newVelocity);
    }
    sustained = false;
}

// Keeps the amplitude and gate level, so the gain continues from its present value instead of
// dropping to zero under a sounding note.
void VeskVoice::reuse (int newNote, int newVelocity, float newGlidePitch, float newUnisonOffset) noexcept
{
    note = newNote;
    gate = 1.0f;
    retrigger();
    setVelocity (newVelocity);
    sustained = false;
    unisonOffset = newUnisonOffset;
    glidePitch = newGlidePitch;
}

// The rows are read here and the results stored, so moving VEL2VOL or VEL2CUT affects a voice at
// its next velocity change.
void VeskVoice::setVelocity (int newVelocity) noexcept
{
    velocity = static_cast<float> (newVelocity);
    const float b = (velocity + 1.0f) / 128.0f;
    const float toCutoff = params != nullptr ? params->get (EngineRow::VEL2CUT) : 0.0f;
    const float c = (params != nullptr ? params->get (EngineRow::VEL2VOL) : 0.0f) * 0.1f;
    velocityCutoff = b * toCutoff;
    // Full velocity gives b = 1 and a factor of 1 at any row value; softer notes are attenuated
    // exponentially. With VEL2VOL 5 and velocity 63, c is 0.5 and b is 0.5, so the exponent is 8 x
    // 0.25 x -0.5 = -1 and the factor 0.5.
    velocityLevel = std::exp2 (8.0f * c * c * (b - 1.0f));
}

void VeskVoice::release() noexcept
{
    gate = 0.0f;
    // Taking the minimum relies on the numeric order of the stages: an envelope already below
    // release is not lifted back to it.
    envelope1.stage = std::min (envelope1.stage, static_cast<int> (VoiceEnvelope::release));
    envelope2.stage = std::min (envelope2.stage, static_cast<int> (VoiceEnvelope::release));
}

void VeskVoice::choke() noexcept
{
    if (envelope1.stage >= VoiceEnvelope::release)
        envelope1.stage = VoiceEnvelope::fastRelease;
    envelope2.stage = std::min (envelope2.stage, static_cast<int> (VoiceEnvelope::release));
    gate = 0.0f;
}

void VeskVoice::hardStop() noexcept
{
    envelope1.stage = VoiceEnvelope::idle;
    envelope2.stage = VoiceEnvelope::idle;
    amplitudeLevel = 0.0f;
    tailCounter = 0;
}

// Leaves gate alone; callers set it themselves. The restarted flag makes the next render restart
// the filter.
void VeskVoice::retrigger() noexcept
{
    envelope1.stage = VoiceEnvelope::attack;
    envelope2.stage = VoiceEnvelope::attack;
    restarted = true;
}

void VeskVoice::jumpToSustain() noexcept
{
    envelope1.stage = std::min (envelope1.stage, static_cast<int> (VoiceEnvelope::jumpToSustain));
    envelope2.stage = std::min (envelope2.stage, static_cast<int> (VoiceEnvelope::jumpToSustain));
}

float VeskVoice::computePitch (const EngineParameterStore& p, const VoiceBlockContext& c, float lfo) const noexcept
{
    using namespace EngineRow;
    // OCTAVE 1 means no transposition. With OCTAVE 2, glide pitch 60, TUNE 6 and no other
    // modulation, the sum is 24 - 12 + 60 + 1.4 = 73.4.
    const float pitch = p.get (OCTAVE) * 12.0f - 12.0f + glidePitch
                        + lfo * p.get (DCOLFO) * c.dcoLfoDepthScale
                        + c.pitchBend * p.get (BENDDCO) * bendPitchDepth
                        + (p.get (MODDCO) - bipolarCentre) * c.modWheel * modWheelPitchDepth
                        + (p.get (TUNE) - bipolarCentre) * tuneDepth
                        + unisonOffset * p.get (FATNESS) * fatnessDepth;
    // The negated test sends NaN to 0 as well.
    if (! (pitch > 0.0f))
        return 0.0f;
    return std::min (pitch, highestNote);
}

float VeskVoice::computePulseWidth (const EngineParameterStore& p, const VoiceBlockContext& c,
                                    float lfo, float lfoFade, float e1, float e2) const noexcept
{
    using namespace EngineRow;
    const float depth = p.get (DCOPWM);
    // Starts at the widest pulse, and modulation narrows it. With DCOMOD 1, DCOPWM 4 and limits
    // 0.04 and 0.5, control is 6 and the width 0.04 + 0.46 x 0.6 = 0.316.
    float control = 10.0f;
    switch (p.getByte (DCOMOD))
    {
        case 0: control -= e1 * depth; break;
        case 1: control -= depth; break;
        // Adding the fade and halving makes the swing one-sided: at fade 1, an LFO of -1 gives 0
        // and +1 gives the full depth.
        case 2: control -= (lfoFade + lfo) * 0.5f * depth; break;
        default: control -= e2 * depth; break;
    }
    const float lo = c.pulseWidthMin, hi = c.pulseWidthMax;
    const float width = lo + (hi - lo) * 0.1f * control;
    return std::min (std::max (width, lo), hi); // VeskOsc clamps to 0.01..0.99
}

float VeskVoice::computeCutoffHz (const EngineParameterStore& p, const VoiceBlockContext& c,
                                  float lfo, float lfoFade, float e1, float e2) noexcept
{
    using namespace EngineRow;
    const float s = p.getByte (VCFENVSEL) == 0 ? e1 : e2;
    const float envRow = p.get (VCFENV);
    // Bends the row so that its lower half acts more strongly: 5 gives 6.25, while 10 gives 10.
    float amount = envRow * 1.5f - 0.05f * envRow * envRow;
    // Velocity reaches the cutoff by one route at a time: here as a scale on the envelope amount,
    // or further down as the offset velocityCutoff.
    if (c.velocityToFilterEnvelope)
        amount *= (velocity + 1.0f) / 128.0f;
    amount *= (smoothingCoefficient * 0.25f * (1.0f - s) + s) * 0.88f;

    float control = p.getByte (VCFMODE) == 1 ? p.get (VCFFREQ) + amount : p.get (VCFFREQ) - amount;
    // LFO depth grows with the control after the envelope has been applied, held within 0.1..0.5;
    // a control of 6 gives 0.3.
    const float lfoDepth = std::min (0.5f, std::max (0.1f, control * 0.05f));
    control += lfoDepth * p.get (VCFLFO) * (lfoFade + lfo)
               + c.pitchBend * p.get (BENDVCF)
               + 2.0f * (p.get (MODVCF) - bipolarCentre) * c.modWheel;
    if (! c.velocityToFilterEnvelope)
        control += velocityCutoff;

    const float hz = CutoffTable::hzAt ((control + variation.cutoffOffset) * 10.0f);
    const float resonance = p.get (VCFRES) * 0.1f;
    // The power changes only with the glide pitch and the tracking row.
    const float tracking = p.get (VCFKYBD);
    // The cached pitch and row start as NaN, which compares unequal to everything, so the first
    // call computes the factor.
    if (! (glidePitch == keyboardPitch && tracking == keyboardTracking))
    {
        // Note 60 is the pivot with factor 1. At VCFKYBD 10, one octave above gives 2^(12 / 120 x
        // 10) = 2, so the cutoff follows the keyboard fully.
        keyboardFactor = std::exp2 ((glidePitch - 60.0f) / 120.0f * tracking);
        keyboardPitch = glidePitch;
        keyboardTracking = tracking;
    }
    return keyboardFactor * (resonance * 0.9f + 1.0f) * hz;
}

// With the gate open the gain approaches the target exponentially and carries the remaining
// distance into the next block. With the gate closed it ramps linearly and arrives at the target
// by the block's end, apart from rounding. applyAmplifierLanes repeats this arithmetic, so the two
// must change together.
void VeskVoice::applyAmplifier (float* block, float target) noexcept
{
    float amp = amplitudeLevel;
    if (gate > 0.0f)
    {
        const float k = smoothingCoefficient;
        for (int i = 0; i < subBlockSize; ++i)
        {
            amp += (target - amp) * k;
            block[i] *= amp;
        }
    }
    else
    {
        const float step = (target - amp) / static_cast<float> (subBlockSize);
        for (int i = 0; i < subBlockSize; ++i)
        {
            amp += step;
            block[i] *= amp;
        }
    }
    amplitudeLevel = amp;
}

void VeskVoice::renderBlock (float* destination, const VoiceBlockContext& context) noexcept
{
    renderSource (destination, context);
    filter.process (destination);
    // The target is taken after renderSource because it uses the envelope output stored there.
    applyAmplifier (destination, amplifierTarget());
    restarted = false;
}

// Steps glide, LFO and envelopes, so it must run exactly once per voice and block; a second call
// would advance them twice.
void VeskVoice::renderSource (float* destination, const VoiceBlockContext& context) noexcept
{
    using namespace EngineRow;
    const EngineParameterStore& p = *params;

    if (tailCounter > 0)
        --tailCounter;

    glidePitch = glideTowards (glidePitch, static_cast<float> (note), p.get (GLIDERATE), oversampledRate);

    float lfo = context.lfo->renderShape (p.getByte (LFOSHAPE));
    if (p.getByte (LFOMODE) == 2)
        lfo *= context.modWheel;
    const float lfoFade = context.lfo->fade();

    const float e1 = envelope1.step (*context.envelope1Rates);
    const float e2 = envelope2.step (*context.envelope2Rates);
    envelope1Output = e1;

    oscillator.setPitch (computePitch (p, context, lfo));
    oscillator.setPulseWidth (computePulseWidth (p, context, lfo, lfoFade, e1, e2));
    const bool subOn = p.getByte (DCOSUB) == 1;
    oscillator.setSub (subOn ? p.get (DCOSUBVOL) * subLevelPerUnit : 0.0f, p.getByte (SUBDIV));
    // Bit 1 is the pulse and bit 0 the saw, matching VeskOsc::Variant; with both off the
    // oscillator still runs for the sub.
    const int variant = (p.getByte (DCOPULSE) != 0 ? 2 : 0) + (p.getByte (DCOSAW) != 0 ? 1 : 0);
    oscillator.renderBlock (destination, variant);

    if (subOn)
    {
        // Applied before the noise is rendered, so the compensation scales the oscillator and not
        // the noise.
        const float g = VeskOsc::subCompensationGain (p.get (DCOSUBVOL));
        for (int i = 0; i < subBlockSize; ++i)
            destination[i] *= g;
    }

    const float noiseRow = p.get (DCONOISE);
    if (noiseRow > noiseThreshold)
        noise.renderBlock (destination, noiseRow * noiseLevelPerUnit);

    filter.setCutoff (computeCutoffHz (p, context, lfo, lfoFade, e1, e2), p.get (VCFRES) * 0.1f);

    if (restarted)
    {
        filter.restart();
        // Converts the delay to whole blocks, rounding down. A count of 3 excites the filter three
        // blocks after this one, and a count of 0 does so within this block. Another restart while
        // counting reloads the count and postpones the excitation.
        restartCountdown = static_cast<int32_t> (oversampledRate / static_cast<float> (subBlockSize) * restartDelaySeconds);
    }
    if (restartCountdown >= 0)
    {
        if (restartCountdown == 0)
            filter.snapAndExcite();
        --restartCountdown; // rests at -1 until the next restart
    }
}

// Besides returning the target it advances the gate level, so it may be called just once per
// block. The level is stepped in envelope mode too, which keeps it current if VCAMODE changes
// during a note.
float VeskVoice::amplifierTarget() noexcept
{
    using namespace EngineRow;
    const EngineParameterStore& p = *params;

    if (gate - gateLevel >= 0.0f)
        gateLevel += (gate - gateLevel) * gateAttack;
    else
        gateLevel *= gateRelease;

    const float source = p.getByte (VCAMODE) == 1 ? envelope1Output : gateLevel;
    // With source 1, velocity factor 0.5, VCALEVEL 8 and no variation, the target is 0.5 x 0.8 x
    // 1.5 = 0.6.
    return source * velocityLevel * p.get (VCALEVEL) * 0.1f * variation.amplitudeFactor * amplifierHeadroom;
}

void VeskVoice::renderGroup (VeskVoice* const* voices, float* const* blocks, int count,
                             const VoiceBlockContext& context) noexcept
{
    // Voices beyond maxGroup are not rendered, so a caller with more must split them into several
    // groups.
    count = std::min (count, maxGroup);

    // Sources one voice after the other, in order: they share the LFO's ramp.
    VoiceFilter* filters[maxGroup] {};
    for (int v = 0; v < count; ++v)
    {
        voices[v]->renderSource (blocks[v], context);
        filters[v] = &voices[v]->filter;
    }

    FilterLanes<maxFilterLanes> lanes;
    VoiceFilter::loadLanes (lanes, filters, blocks, count);
    VoiceFilter::processLanes (lanes, count);
    // Works on the samples while they are still in the lanes; storeLanes then copies the finished
    // result to the blocks.
    applyAmplifierLanes (voices, lanes, count);
    VoiceFilter::storeLanes (lanes, filters, blocks, count);

    for (int v = 0; v < count; ++v)
        voices[v]->restarted = false;
}

void VeskVoice::applyAmplifierLanes (VeskVoice* const* voices, FilterLanes<maxFilterLanes>& lanes, int count) noexcept
{
    // Each voice's amplitude is its own serial chain; here they share SSE2 lanes, lane
    // by lane with the arithmetic of applyAmplifier, on the filter's lanes in place.
    constexpr auto n = static_cast<unsigned> (maxFilterLanes);
    alignas (16) float amplitude[n], target[n], coefficient[n], ramp[n], gateOpen[n];
    // Rounds up to whole vectors of four: 5 voices use 8 lanes. The arrays hold maxFilterLanes
    // entries, so that constant has to be a multiple of 4.
    const int padded = (count + 3) / 4 * 4;
    for (int k = 0; k < padded; ++k)
    {
        if (k >= count)
        {
            // Zeros give the unused lanes defined values, and their gain stays 0.
            amplitude[k] = target[k] = coefficient[k] = ramp[k] = gateOpen[k] = 0.0f;
            continue;
        }
        VeskVoice& voice = *voices[k];
        target[k] = voice.amplifierTarget();
        amplitude[k] = voice.amplitudeLevel;
        coefficient[k] = voice.smoothingCoefficient;
        ramp[k] = (target[k] - amplitude[k]) / static_cast<float> (subBlockSize);
        gateOpen[k] = voice.gate;
    }

    // Sample by sample over all groups, so the groups' chains overlap.
    for (auto& row : lanes.samples)
        for (int k = 0; k < padded; k += 4)
        {
            const __m128 amp = _mm_load_ps (amplitude + k);
            const __m128 towards = _mm_add_ps (amp, _mm_mul_ps (_mm_sub_ps (_mm_load_ps (target + k), amp),
                                                                _mm_load_ps (coefficient + k)));
            const __m128 linear = _mm_add_ps (amp, _mm_load_ps (ramp + k));
            // Both gain steps are computed for all four lanes and this mask picks one per lane, so
            // voices with open and closed gates can share a vector.
            const __m128 smoothed = _mm_cmpgt_ps (_mm_load_ps (gateOpen + k), _mm_setzero_ps());
            const __m128 next = _mm_or_ps (_mm_and_ps (smoothed, towards), _mm_andnot_ps (smoothed, linear));
            _mm_store_ps (amplitude + k, next);
            _mm_store_ps (row + k, _mm_mul_ps (_mm_load_ps (row + k), next));
        }

    // The padding lanes have no voice behind them, so the write-back stops at count.
    for (int k = 0; k < count; ++k)
        voices[k]->amplitudeLevel = amplitude[k];
}
