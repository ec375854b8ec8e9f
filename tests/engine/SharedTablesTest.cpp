// labels: threads
#include "engine/down.h"
#include "engine/veskvoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// Engines are built while others render: building a voice or a decimator must never
// write the tables another instance is reading.
TEST (SharedTables, ConstructionWhileAnotherInstanceRenders)
{
    // The first flag lets the main thread wait until a block has been rendered, so the
    // constructions below overlap a live render loop; the second ends that loop.
    std::atomic<bool> rendering { false };
    std::atomic<bool> stop { false };
    // A plain float is enough: only the renderer writes it while running, and it is read after
    // join().
    float peak = 0.0f;

    std::thread renderer ([&] {
        EngineParameterStore params;
        for (int i = 0; i < numEngineParameters; ++i)
        {
            params.values[i] = engineParameterDefs[i].defaultValue;
            params.bytes[i] = static_cast<uint8_t> (params.values[i]);
        }
        EnvelopeRates rates;
        rates.set (0.0f, 0.0f, 10.0f, 0.0f, 176400.0f);
        SyncLfo lfo;
        VoiceBlockContext context;
        context.lfo = &lfo;
        context.envelope1Rates = &rates;
        context.envelope2Rates = &rates;

        VeskVoice voice;
        voice.prepare (176400.0f, &params);
        voice.startNoteFull (90, 127, 90.0f, 0.0f);
        Downsampler down;
        down.setFactor (4);
        // Factor 4 turns four sub-blocks of input into one of output.
        float over[4 * subBlockSize], out[subBlockSize];
        while (! stop.load())
        {
            for (int q = 0; q < 4; ++q)
                voice.renderBlock (over + q * subBlockSize, context);
            down.process (over, out);
            for (float v : out)
                peak = std::max (peak, std::abs (v));
            rendering.store (true);
        }
    });

    while (! rendering.load())
        std::this_thread::yield();
    // These instances use another sample rate and factor than the renderer, so a table rebuilt for
    // them could change under its reads.
    for (int i = 0; i < 200; ++i)
    {
        auto voice = std::make_unique<VeskVoice>();
        voice->prepare (44100.0f, nullptr);
        Downsampler down;
        down.setFactor (8);
    }
    stop.store (true);
    renderer.join();
    // A silent renderer would prove little, so some output must have been heard.
    EXPECT_GT (peak, 0.0f);
}
