#pragma once

// The engine's parameter table: one row per engine index (0..65), in the row's own
// units. The engine reads only min, max and default; names, the panel rectangle
// (on a 1300-wide reference panel) and the stepped flag are descriptive.

#include <cstdint>

struct EngineParameterDef
{
    const char* longName;
    const char* shortName;
    int32_t x, y, w, h;
    float min;
    float max;
    float stepped; // 1 for whole-number rows
    float defaultValue;
};

constexpr int numEngineParameters = 66;

extern const EngineParameterDef engineParameterDefs[numEngineParameters];

// Engine indices by row name: EngineRow::VCFFREQ is 18.
namespace EngineRow
{
enum : int
{
    TRANSPOSE = 0,
    HOLD = 1,
    ARPON = 2,
    ARPMODE = 3,
    ARPRANGE = 4,
    ARPRATE = 5,
    LFORATE = 6,
    LFODELAY = 7,
    LFOMODE = 8,
    DCOLFO = 9,
    DCOPWM = 10,
    DCOMOD = 11,
    DCOPULSE = 12,
    DCOSAW = 13,
    DCOSUB = 14,
    DCOSUBVOL = 15,
    DCONOISE = 16,
    HPF = 17,
    VCFFREQ = 18,
    VCFRES = 19,
    VCFMODE = 20,
    VCFENV = 21,
    VCFLFO = 22,
    VCFKYBD = 23,
    VCAMODE = 24,
    VCALEVEL = 25,
    ENVA = 26,
    ENVD = 27,
    ENVS = 28,
    ENVR = 29,
    CHOROFF = 30,
    CHOR1 = 31,
    CHOR2 = 32,
    BENDDCO = 33,
    BENDVCF = 34,
    VOLUME = 35,
    OCTAVE = 36,
    LFOSYNC = 37,
    LFOSTEP = 38,
    LFOSHAPE = 39,
    LFOTRIG = 40,
    SUBDIV = 41,
    MODE = 42,
    UNISON = 43,
    FATNESS = 44,
    VEL2VOL = 45,
    VEL2CUT = 46,
    VCFENVSEL = 47,
    AGE = 48,
    ENV2A = 49,
    ENV2D = 50,
    ENV2S = 51,
    ENV2R = 52,
    GLIDEMODE = 53,
    GLIDERATE = 54,
    ARPRESET = 55,
    ARPVELMODE = 56,
    ARPORDER = 57,
    ARPSYNC = 58,
    ARPSTEP = 59,
    ARPBPM = 60,
    TRIGOFF = 61,
    POLY = 62,
    MODDCO = 63,
    MODVCF = 64,
    TUNE = 65,
};
} // namespace EngineRow

// The engine's parameter store: the clamped value of each row, and the same value
// truncated toward zero for rows read as switches or selectors.
struct EngineParameterStore
{
    float values[numEngineParameters] {};
    uint8_t bytes[numEngineParameters] {};

    float get (int index) const noexcept { return values[index]; }
    uint8_t getByte (int index) const noexcept { return bytes[index]; }
};
