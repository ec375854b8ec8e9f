/*
 * Gives JUCE's device manager a device type and device that live purely in memory. The type hands
 * each device it creates a copy of its spec, and the manager then opens and starts that device.
 * start() keeps the callback, and render() drives it for one block on the calling thread. A device
 * must be open before it can start, and later changes to the type's spec do not reach devices
 * already made.
 */
#pragma once

// A device type that never touches the machine's sound system: its devices open
// at once and render only when a test calls render().

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

// What a fake device claims to offer. By default it has two outputs and no inputs.
struct FakeDeviceSpec
{
    juce::StringArray outputChannels { "Out 1", "Out 2" };
    juce::StringArray inputChannels;
    juce::Array<double> sampleRates { 44100.0, 48000.0 };
    // Mixes powers of two with 441, 480 and the large 8192, so the filtering of the offered sizes
    // has something to remove.
    juce::Array<int> bufferSizes { 64, 441, 480, 512, 1024, 8192 };
    int defaultBufferSize = 512;
    bool controlPanel = false;
};

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& deviceName, const juce::String& deviceTypeName, FakeDeviceSpec s)
        : juce::AudioIODevice (deviceName, deviceTypeName), spec (std::move (s)) {}
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return spec.outputChannels; }
    juce::StringArray getInputChannelNames() override { return spec.inputChannels; }
    juce::Array<double> getAvailableSampleRates() override { return spec.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec.bufferSizes; }
    int getDefaultBufferSize() override { return spec.defaultBufferSize; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
    {
        activeInputs = ins;
        activeOutputs = outs;
        // Clears the bits beyond the named channels: with two outputs, a request for { 0, 1, 2 }
        // activates { 0, 1 }.
        activeInputs.setRange (spec.inputChannels.size(), 256, false);
        activeOutputs.setRange (spec.outputChannels.size(), 256, false);
        sampleRate = rate > 0 ? rate : 44100.0;
        bufferSize = size > 0 ? size : spec.defaultBufferSize;
        opened = true;
        // An empty string means success to JUCE; any text would be an error message.
        return {};
    }
    // Stops first, so a running callback hears of the end before the device counts as closed.
    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (cb == nullptr || ! opened)
            return;
        // The callback can prepare for the rate and block size before it is stored, since render()
        // reaches it only through that pointer.
        cb->audioDeviceAboutToStart (this);
        callback = cb;
    }
    void stop() override
    {
        if (auto* cb = callback)
        {
            // Cleared before the notification, so isPlaying() is already false inside it and a
            // second stop() does nothing.
            callback = nullptr;
            cb->audioDeviceStopped();
        }
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    bool hasControlPanel() const override { return spec.controlPanel; }

    // Runs one device callback of the given length; returns the output.
    juce::AudioBuffer<float> render (int numSamples)
    {
        juce::AudioBuffer<float> out (activeOutputs.countNumberOfSetBits(), numSamples);
        // Keeps one channel even without inputs, so the buffer is never empty of channels; the
        // callback is still told the true count of 0.
        juce::AudioBuffer<float> in (juce::jmax (1, activeInputs.countNumberOfSetBits()), numSamples);
        // With no callback running, the caller gets silence instead of uninitialised samples.
        out.clear();
        in.clear();
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), activeInputs.countNumberOfSetBits(),
                                                        out.getArrayOfWritePointers(), out.getNumChannels(), numSamples, {});
        return out;
    }

    FakeDeviceSpec spec;

private:
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 44100.0;
    int bufferSize = 512;
    bool opened = false;
};

class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (const juce::String& name = "Fake", bool separateInputs = true, FakeDeviceSpec s = {})
        : juce::AudioIODeviceType (name), separate (separateInputs), spec (std::move (s)) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        // Separate inputs with no input channels means no input device to list. A combined type
        // lists its one device for both directions.
        if (wantInputNames && spec.inputChannels.isEmpty() && separate)
            return {};
        return { "Fake Device" };
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr && device->getName() == "Fake Device" ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return separate; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // One matching name is enough, so an output can be opened with no input chosen.
        if (outputName != "Fake Device" && inputName != "Fake Device")
            return nullptr;
        lastCreated = new FakeAudioDevice ("Fake Device", getTypeName(), spec);
        return lastCreated;
    }

    // Not owned: the caller of createDevice() owns the device, so this is valid only until that
    // owner deletes it.
    FakeAudioDevice* lastCreated = nullptr;

private:
    bool separate;
    FakeDeviceSpec spec;
};
