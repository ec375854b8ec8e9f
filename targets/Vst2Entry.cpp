// The VST2 plug-in's entry point: JUCE's, with one answer made honest.
//
// JUCE's VST2 wrapper tells every host that it can bypass. Built against fst's
// SDK headers it cannot: fst doesn't know the number of the host's bypass call,
// so the wrapper never recognises it and answers it with 0 in both states. A host
// that trusts the first answer and then sees the second switches the instrument
// off instead (deactivated, never prepared). So until the wrapper can take the
// call, the instrument says no, and hosts use their own means from the start.
// JUCE's entry point is compiled under another name (targets/CMakeLists.txt);
// this one calls it and puts a dispatcher in front of JUCE's.
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <atomic>
#include <cstring>

extern "C" AEffect* juceVstPluginMain (audioMasterCallback audioMaster);

namespace
{
constexpr int hostSetBypassOpcode = 44;        // what hosts send to switch bypass
constexpr t_fstPtrInt canDoNo = -1;

// fst marks the numbers it doesn't know as deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
constexpr bool wrapperHearsBypass = static_cast<int> (effSetBypass) == hostSetBypassOpcode;
#pragma GCC diagnostic pop

// The same for every instance: JUCE's dispatcher finds its instance through the effect.
std::atomic<AEffectDispatcherProc> juceDispatcher { nullptr };

t_fstPtrInt dispatch (AEffect* effect, int opcode, int index, t_fstPtrInt value, void* const ptr, float opt)
{
    if (! wrapperHearsBypass && opcode == effCanDo && ptr != nullptr
        && std::strcmp (static_cast<const char*> (ptr), "bypass") == 0)
        return canDoNo;
    return juceDispatcher.load() (effect, opcode, index, value, ptr, opt);
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    AEffect* effect = juceVstPluginMain (audioMaster);
    if (effect != nullptr)
    {
        juceDispatcher.store (effect->dispatcher);
        effect->dispatcher = dispatch;
    }
    return effect;
}
