// Loads the built TAVO.clap the way a CLAP host does, through a host of our own.
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

using namespace clap_test;

namespace
{
constexpr double rate = 44100.0;
// Passed to activate as the largest block, so no test may process more frames than this at once.
// It is also the largest block size the note test tries.
constexpr uint32_t maxFrames = 4096;
// The count is pinned, and Bypass is expected at the last index, 82. A new parameter needs this
// number changed and a place before Bypass.
constexpr int numParameters = 83;

// The largest absolute sample of each channel. `finite` turns false at the first NaN or infinity
// and stays false.
struct Peak
{
    float left = 0.0f, right = 0.0f;
    bool finite = true;
};

// Adds the host's current output buffers to `peak` without resetting it, so calls after successive
// blocks give the peak of the whole run.
void measure (const ClapTestHost& host, Peak& peak, size_t from = 0)
{
    for (size_t i = from; i < host.left.size(); ++i)
    {
        // Needed beside the peaks: std::max keeps its first argument when the second is NaN, so a
        // NaN would leave the peak unchanged and go unnoticed.
        peak.finite = peak.finite && std::isfinite (host.left[i]) && std::isfinite (host.right[i]);
        peak.left = std::max (peak.left, std::abs (host.left[i]));
        peak.right = std::max (peak.right, std::abs (host.right[i]));
    }
}

// A C major chord from the first block on, rendered for about as long as 40 blocks of 512.
Peak playChord (ClapTestHost& host, uint32_t blockSize, const clapabi::TransportEvent* transport = nullptr)
{
    Peak peak;
    // 20480 frames. The loop rounds up to whole blocks: a size of 17 takes 1205 blocks and renders
    // 20485 frames, a size of 4096 takes 5.
    const uint32_t total = 40 * 512;
    for (uint32_t done = 0; done < total; done += blockSize)
    {
        // A fresh list for each block, filled only in the first, so the keys go down once. No
        // note-off follows, and the chord is held to the end.
        EventList events;
        if (done == 0)
            for (int key : { 60, 64, 67 })
                events.note (true, 0, key);
        // Each block gets the same transport, so the song position stands still while the audio
        // moves on.
        EXPECT_EQ (host.process (blockSize, &events, transport), clapabi::processContinue);
        measure (host, peak);
    }
    return peak;
}

// Reads one parameter's description by index, not by id. A refused index fails the test but still
// returns the zeroed struct, so the caller goes on.
clapabi::ParamInfo info (const ClapTestHost& host, uint32_t index)
{
    clapabi::ParamInfo i {};
    const auto* params = host.extension<clapabi::PluginParams> (clapabi::ids::params);
    EXPECT_TRUE (params->get_info (host.plugin(), index, &i)) << index;
    return i;
}

// Current values in index order, which lets two snapshots, even of different instances, be
// compared with ==. An entry the plug-in refuses fails the test and stays at -1 if nothing was
// written.
std::vector<double> values (const ClapTestHost& host)
{
    const auto* params = host.extension<clapabi::PluginParams> (clapabi::ids::params);
    std::vector<double> result;
    for (uint32_t i = 0; i < params->count (host.plugin()); ++i)
    {
        double v = -1.0;
        EXPECT_TRUE (params->get_value (host.plugin(), info (host, i).id, &v));
        result.push_back (v);
    }
    return result;
}

// Returns what the command printed on standard output. If it can't be started the result is empty,
// and its exit status is not looked at, so callers must check for text they expect.
std::string readCommand (const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen (command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread (buffer, 1, sizeof (buffer), pipe)) > 0)
            out.append (buffer, n);
        pclose (pipe);
    }
    return out;
}
} // namespace

//==============================================================================
TEST (ClapEntry, OneDescriptorThroughTwoLoadCycles)
{
    // Library and host live inside the loop body, so both are gone before the second cycle
    // constructs its own. State that outlives the first one would show up there.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        ClapLibrary library (TAVO_CLAP_PATH);
        ASSERT_TRUE (library.initialised()) << library.error;
        EXPECT_EQ (library.entry()->version.major, 1u);
        EXPECT_EQ (library.entry()->get_factory ("clap.preset-discovery-factory/2"), nullptr);

        const auto* factory = library.factory();
        ASSERT_NE (factory, nullptr);
        ASSERT_EQ (factory->get_plugin_count (factory), 1u);
        // With a count of 1, index 1 is the first one past the end.
        EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
        const auto* d = factory->get_plugin_descriptor (factory, 0);
        ASSERT_NE (d, nullptr);
        EXPECT_STREQ (d->id, "com.velmora.tavo");
        EXPECT_STREQ (d->name, "TAVO");
        EXPECT_STREQ (d->vendor, "Velmora");
        EXPECT_STREQ (d->version_text, "1.2.0");
        for (const char* text : { d->url, d->manual_url, d->support_url, d->description })
            EXPECT_NE (text, nullptr) << "empty texts are \"\", never null";
        std::vector<std::string> features;
        // The list has no length; a null pointer ends it.
        for (const char* const* f = d->features; f != nullptr && *f != nullptr; ++f)
            features.emplace_back (*f);
        // Compares order as well as content, so moving a feature within the list fails too.
        EXPECT_EQ (features, (std::vector<std::string> { "instrument", "synthesizer", "stereo" }));

        // An id the factory does not offer must give no plug-in. This host is a temporary and is
        // gone at the end of the statement.
        EXPECT_EQ (ClapTestHost (library, "com.velmora.other").plugin(), nullptr);

        // Declared after the library, so it is destroyed first, while the library it was built
        // from still exists.
        ClapTestHost host (library);
        ASSERT_NE (host.plugin(), nullptr);
        ASSERT_TRUE (host.activate (rate, 1, maxFrames));
        EXPECT_EQ (host.process (512), clapabi::processContinue);
    }
}

TEST (ClapEntry, ExportsItsEntryAndNothingElse)
{
    const std::string symbols = readCommand ("nm -D --defined-only '" TAVO_CLAP_PATH "'");
    // The leading space makes the name start right there, after nm's type letter. This check also
    // keeps the two below from passing on empty output when nm could not run.
    EXPECT_NE (symbols.find (" clap_entry"), std::string::npos) << symbols;
    std::string lower = symbols;
    // One lower-case search then finds every spelling. The cast matters because std::tolower is
    // undefined for negative char values.
    for (auto& c : lower)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    EXPECT_EQ (lower.find ("juce"), std::string::npos) << symbols;
    EXPECT_EQ (lower.find ("corvel"), std::string::npos) << symbols;
}

//==============================================================================
struct ClapPlugin : ::testing::Test
{
    // The library is loaded once for all tests of this fixture, while SetUp gives each test a new
    // plug-in instance. Values set by one test therefore don't reach the next through the
    // instance.
    static void SetUpTestSuite() { library = new ClapLibrary (TAVO_CLAP_PATH); }
    static void TearDownTestSuite()
    {
        delete library;
        library = nullptr;
    }
    // A failed ASSERT here makes gtest skip the test body, so tests can use `host` and `params`
    // without checking them.
    void SetUp() override
    {
        ASSERT_TRUE (library->initialised()) << library->error;
        host = std::make_unique<ClapTestHost> (*library);
        ASSERT_NE (host->plugin(), nullptr);
        params = host->extension<clapabi::PluginParams> (clapabi::ids::params);
        ASSERT_NE (params, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed before making the host, hence the null check. Only
        // the fixture's host is covered; tests that make further hosts must look at those
        // themselves.
        if (host != nullptr && ! host->wrongThreadCalls.empty())
            ADD_FAILURE() << "called on a wrong thread: " << host->wrongThreadCalls.front();
    }
    // Finds a parameter by its exact name, case included. An unknown name fails the test and
    // returns the invalid id, so the caller's event addresses no parameter.
    clapabi::Id idOf (const char* name) const
    {
        for (uint32_t i = 0; i < params->count (host->plugin()); ++i)
            if (std::strcmp (info (*host, i).name, name) == 0)
                return info (*host, i).id;
        ADD_FAILURE() << name;
        return clapabi::invalidId;
    }

    static ClapLibrary* library;
    // Goes away with the fixture object after each test, and so before TearDownTestSuite deletes
    // the library.
    std::unique_ptr<ClapTestHost> host;
    // Obtained from `host`. Other instances in these tests ask for their own pointer.
    const clapabi::PluginParams* params = nullptr;
};
ClapLibrary* ClapPlugin::library = nullptr;

TEST_F (ClapPlugin, PortsAndLatency)
{
    const auto* p = host->plugin();
    const auto* audio = host->extension<clapabi::PluginAudioPorts> (clapabi::ids::audioPorts);
    ASSERT_NE (audio, nullptr);
    EXPECT_EQ (audio->count (p, true), 0u);
    ASSERT_EQ (audio->count (p, false), 1u);
    clapabi::AudioPortInfo port {};
    ASSERT_TRUE (audio->get (p, 0, false, &port));
    EXPECT_EQ (port.flags & clapabi::audioPortIsMain, clapabi::audioPortIsMain);
    EXPECT_EQ (port.channel_count, 2u);
    EXPECT_STREQ (port.port_type, "stereo");
    EXPECT_EQ (port.in_place_pair, clapabi::invalidId);
    EXPECT_GT (std::strlen (port.name), 0u);
    // Both lookups lie outside the counts above: there is no input port, and output index 1 is
    // past the end.
    EXPECT_FALSE (audio->get (p, 0, true, &port));
    EXPECT_FALSE (audio->get (p, 1, false, &port));

    const auto* notes = host->extension<clapabi::PluginNotePorts> (clapabi::ids::notePorts);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->count (p, true), 1u);
    EXPECT_EQ (notes->count (p, false), 0u);
    clapabi::NotePortInfo note {};
    ASSERT_TRUE (notes->get (p, 0, true, &note));
    // An exact comparison, not a mask test, so offering a further dialect fails here as well.
    EXPECT_EQ (note.supported_dialects, clapabi::noteDialectClap | clapabi::noteDialectMidi);
    EXPECT_EQ (note.preferred_dialect, clapabi::noteDialectClap);
    EXPECT_FALSE (notes->get (p, 0, false, &note));

    const auto* latency = host->extension<clapabi::PluginLatency> (clapabi::ids::latency);
    ASSERT_NE (latency, nullptr);
    ASSERT_TRUE (host->activate (rate, 1, maxFrames));
    // Read while the plug-in is active, after the sample rate and block limits have been set.
    EXPECT_EQ (latency->get (p), 0u);
    EXPECT_EQ (p->get_extension (p, "clap.unknown"), nullptr);
}

TEST_F (ClapPlugin, ParametersHaveStableIdsRangesAndNoHostBypass)
{
    const auto* p = host->plugin();
    ASSERT_EQ (params->count (p), static_cast<uint32_t> (numParameters));
    // A second instance beside the fixture's own. The two are compared index by index, so the
    // order of the parameters must agree as well as their ids.
    ClapTestHost other (*library);
    const auto* otherParams = other.extension<clapabi::PluginParams> (clapabi::ids::params);

    std::set<clapabi::Id> ids;
    for (uint32_t i = 0; i < params->count (p); ++i)
    {
        const auto in = info (*host, i);
        SCOPED_TRACE (in.name);
        // insert reports false when the id is already in the set.
        EXPECT_TRUE (ids.insert (in.id).second) << "ids are unique";
        EXPECT_NE (in.id, clapabi::invalidId);
        clapabi::ParamInfo again {};
        ASSERT_TRUE (otherParams->get_info (other.plugin(), i, &again));
        EXPECT_EQ (again.id, in.id) << "ids are the same in every instance";
        EXPECT_EQ (in.flags & clapabi::paramIsBypass, 0u) << "our Bypass is on while the instrument plays";
        EXPECT_NE (in.flags & clapabi::paramIsAutomatable, 0u);
        // CLAP allows the enum flag only together with the stepped one.
        if ((in.flags & clapabi::paramIsEnum) != 0)
        {
            EXPECT_NE (in.flags & clapabi::paramIsStepped, 0u);
        }
        EXPECT_TRUE (std::isfinite (in.min_value) && std::isfinite (in.max_value));
        EXPECT_LT (in.min_value, in.max_value);
        EXPECT_GE (in.default_value, in.min_value);
        EXPECT_LE (in.default_value, in.max_value);
        double value = -1.0;
        ASSERT_TRUE (params->get_value (p, in.id, &value));
        EXPECT_GE (value, in.min_value);
        EXPECT_LE (value, in.max_value);
    }
    EXPECT_STREQ (info (*host, numParameters - 1).name, "Bypass");
    clapabi::ParamInfo none {};
    // Valid indices run from 0 to 82, so 83 is the first that must be refused.
    EXPECT_FALSE (params->get_info (p, numParameters, &none));
    double v = 0.0;
    EXPECT_FALSE (params->get_value (p, clapabi::invalidId, &v));
}

TEST_F (ClapPlugin, ValueTextsRoundTripAndFitTheirBuffer)
{
    const auto* p = host->plugin();
    int choices = 0;
    for (uint32_t i = 0; i < params->count (p); ++i)
    {
        const auto in = info (*host, i);
        SCOPED_TRACE (in.name);
        char text[256];
        if ((in.flags & clapabi::paramIsStepped) != 0)
        {
            // Stepped values are whole numbers, and adding 1.0 to them is exact in a double, so
            // the loop reaches the maximum and the result can be compared with EXPECT_EQ.
            for (double item = in.min_value; item <= in.max_value; item += 1.0)
            {
                ASSERT_TRUE (params->value_to_text (p, in.id, item, text, sizeof (text)));
                double back = -1.0;
                // Two choices of one parameter with the same text would fail here, since that text
                // can only lead back to one of them.
                ASSERT_TRUE (params->text_to_value (p, in.id, text, &back));
                EXPECT_EQ (back, item) << "\"" << text << "\"";
                ++choices;
            }
        }
        char small[4];
        // Filled with 'x' so that a zero already in the array can't pass for the terminator. The
        // text has to be cut to three characters plus its zero.
        std::memset (small, 'x', sizeof (small));
        ASSERT_TRUE (params->value_to_text (p, in.id, in.default_value, small, sizeof (small)));
        EXPECT_LT (std::strlen (small), sizeof (small));
    }
    // Guards against a pass without work: if no parameter were flagged stepped, the round trip
    // above would never run.
    EXPECT_GT (choices, 0);
    char text[16];
    EXPECT_FALSE (params->value_to_text (p, clapabi::invalidId, 0.0, text, sizeof (text)));
}

//==============================================================================
TEST_F (ClapPlugin, NoteOnSoundsInEveryBlockSizeWithAndWithoutTransport)
{
    clapabi::TransportEvent transport {};
    // In order: size, time within the block, event space, type and flags.
    transport.header = { sizeof (transport), 0, clapabi::coreEventSpace, clapabi::eventTransport, 0 };
    // The flags tell the plug-in which fields below hold something, so a field filled in later
    // needs its flag here.
    transport.flags = clapabi::transportHasTempo | clapabi::transportHasBeatsTimeline | clapabi::transportHasSecondsTimeline
                      | clapabi::transportHasTimeSignature | clapabi::transportIsPlaying;
    transport.tempo = 140.0;
    // Positions are fixed point, hence the factor. The fields agree with each other: beat 8 in 4/4
    // is the start of bar 2 counted from 0, and 8 beats at 140 BPM last about 3.4 seconds.
    transport.song_pos_beats = static_cast<int64_t> (8 * clapabi::fixedPointFactor);
    transport.song_pos_seconds = static_cast<int64_t> (3.4 * clapabi::fixedPointFactor);
    transport.bar_start = static_cast<int64_t> (8 * clapabi::fixedPointFactor);
    transport.bar_number = 2;
    transport.tsig_num = 4;
    transport.tsig_denom = 4;

    struct Case { uint32_t blockSize; bool withTransport; };
    // The sizes cover the smallest block, one that fits no multiple of the engine's 16-frame
    // sub-block, an ordinary one, and the largest that activate allows.
    for (const auto& c : { Case { 512, false }, Case { 1, false }, Case { 17, true }, Case { 512, true },
                           Case { maxFrames, false }, Case { maxFrames, true } })
    {
        SCOPED_TRACE ("block " + std::to_string (c.blockSize) + (c.withTransport ? " with transport" : ""));
        // A new instance for each case, so a chord still sounding from the previous one can't make
        // a silent case pass.
        ClapTestHost h (*library);
        ASSERT_TRUE (h.activate (rate, 1, maxFrames));
        const Peak peak = playChord (h, c.blockSize, c.withTransport ? &transport : nullptr);
        EXPECT_TRUE (peak.finite);
        // Five times the background hiss of about 2e-5 mentioned in the next test, so hiss alone
        // does not count as a note.
        EXPECT_GT (peak.left, 1.0e-4f);
        EXPECT_GT (peak.right, 1.0e-4f);
        // TearDown sees only the fixture's host, so this local one is checked here.
        EXPECT_TRUE (h.wrongThreadCalls.empty());
    }
}

TEST_F (ClapPlugin, ANoteLateInTheBlockIsSilentBeforeItsSubBlock)
{
    // The engine applies events at their 16-sample sub-block, here the one from 288.
    // Before it only the background hiss (about 2e-5) may sound; the note is some
    // thousand times louder within the block.
    constexpr uint32_t noteFrame = 300, subBlockStart = 288, block = 512;
    // 25 times the hiss, and still far below a note.
    constexpr float hissCeiling = 5.0e-4f;
    ASSERT_TRUE (host->activate (rate, 1, maxFrames));
    // A block without events runs first, so the note arrives in an engine that is already
    // rendering.
    ASSERT_EQ (host->process (block), clapabi::processContinue);
    EventList note;
    note.note (true, noteFrame, 60, 1.0);
    ASSERT_EQ (host->process (block, &note), clapabi::processContinue);

    Peak before, after;
    for (uint32_t i = 0; i < block; ++i)
    {
        // Frame 300 lies in the sub-block from 288 to 303, so frames up to 287 must be quiet and
        // the note may start anywhere from 288.
        Peak& p = i < subBlockStart ? before : after;
        p.left = std::max (p.left, std::abs (host->left[i]));
        p.right = std::max (p.right, std::abs (host->right[i]));
    }
    // The louder channel must stay under the ceiling, so both are quiet. The check below takes the
    // softer channel, so both must exceed 20 times the ceiling, 0.01.
    EXPECT_LT (std::max (before.left, before.right), hissCeiling) << "the note sounds before frame " << subBlockStart;
    EXPECT_GT (std::min (after.left, after.right), 20 * hissCeiling) << "the note is heard in its block";
}

TEST_F (ClapPlugin, HostValuesApplyAndAreNotSentBack)
{
    const clapabi::Id frequency = idOf ("VCF Frequency");
    const clapabi::Id sync = idOf ("Echo Sync");
    ASSERT_TRUE (host->activate (rate, 1, maxFrames));
    EventList events;
    events.paramValue (0, frequency, 0.25);
    // Later in the block than the first event; CLAP wants the events of a block sorted by time.
    events.paramValue (10, sync, 0.0);
    ASSERT_EQ (host->process (512, &events), clapabi::processContinue);
    EXPECT_TRUE (host->outputEvents.empty());

    host->pump (std::chrono::milliseconds (100)); // the editor side hears of it here
    // An echo could only be queued once the pump has run, so another block is needed to give it a
    // way out.
    host->process (512);
    EXPECT_TRUE (host->outputEvents.empty()) << "a value the host sent is not echoed";
    double value = -1.0;
    ASSERT_TRUE (params->get_value (host->plugin(), frequency, &value));
    EXPECT_NEAR (value, 0.25, 1.0e-6);
    ASSERT_TRUE (params->get_value (host->plugin(), sync, &value));
    EXPECT_EQ (value, 0.0);

    // The same through flush while inactive, on the main thread.
    host->deactivate();
    // Without this the 0.25 and the Echo Sync event would be sent a second time.
    events.clear();
    events.paramValue (0, frequency, 0.75);
    host->flush (&events);
    host->pump (std::chrono::milliseconds (50));
    // Carries no input. It only gives the plug-in a chance to send back what it learned during the
    // pump.
    host->flush();
    EXPECT_TRUE (host->outputEvents.empty());
    ASSERT_TRUE (params->get_value (host->plugin(), frequency, &value));
    EXPECT_NEAR (value, 0.75, 1.0e-6);
}

//==============================================================================
TEST_F (ClapPlugin, StateRoundTripsThroughOneBytePerCallStreams)
{
    const auto* state = host->extension<clapabi::PluginState> (clapabi::ids::state);
    ASSERT_NE (state, nullptr);
    EventList events;
    events.paramValue (0, idOf ("VCF Frequency"), 0.25);
    events.paramValue (0, idOf ("Echo Sync"), 0.0);
    events.paramValue (0, idOf ("Voices"), 2.0);
    // This instance was never activated, so the values have to arrive through flush rather than
    // process.
    host->flush (&events);
    const auto before = values (*host);

    MemoryStreams streams;
    // A CLAP stream may move fewer bytes than asked for, so save and load must keep calling until
    // they are done. One byte at a time is the hardest case.
    streams.chunk = 1;
    auto out = streams.output();
    ASSERT_TRUE (state->save (host->plugin(), &out));
    ASSERT_GT (streams.bytes.size(), 8u);

    // Still has its default values, so a match with `before` can only come from the loaded state.
    ClapTestHost other (*library);
    const auto* otherState = other.extension<clapabi::PluginState> (clapabi::ids::state);
    auto in = streams.input();
    ASSERT_TRUE (otherState->load (other.plugin(), &in));
    // Compared exactly, without a tolerance: saving and loading may not round a value.
    EXPECT_EQ (values (other), before);
    EXPECT_GE (other.valueRescans, 1) << "the host re-reads the values after a load";

    MemoryStreams failing;
    failing.failWrites = true;
    auto broken = failing.output();
    // A write error has to reach the host as a failed save.
    EXPECT_FALSE (state->save (host->plugin(), &broken));
}

TEST_F (ClapPlugin, DamagedStateIsRefusedAndChangesNothing)
{
    const auto* state = host->extension<clapabi::PluginState> (clapabi::ids::state);
    EventList events;
    events.paramValue (0, idOf ("VCF Frequency"), 0.3);
    host->flush (&events);
    MemoryStreams good;
    auto out = good.output();
    ASSERT_TRUE (state->save (host->plugin(), &out));

    // Another sound in place, so a refused load visibly keeps it.
    events.clear();
    // The saved state holds 0.3 for this parameter, so a load that applied even part of it before
    // refusing would show in the comparison.
    events.paramValue (0, idOf ("VCF Frequency"), 0.9);
    events.paramValue (0, idOf ("Glide"), 0.6);
    host->flush (&events);
    const auto before = values (*host);

    std::vector<unsigned char> garbage (4000);
    // A fixed formula instead of random numbers, so each run sees the same bytes; the first two
    // are 0 and 221.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char> ((i * 7919u) >> 3);
    std::vector<unsigned char> wrongText = good.bytes;
    // The first 8 bytes, the last one and the total length stay as saved. The header therefore
    // still matches, and the refusal has to come from reading the text.
    for (size_t i = 8; i < wrongText.size() - 1; ++i)
        wrongText[i] = 'a';

    struct Case { const char* what; std::vector<unsigned char> bytes; };
    // Each case breaks the state at a different point. The truncated one keeps its header but only
    // half of the bytes, and the last is 1052672 spaces, 4096 over 1 MiB.
    const Case cases[] = {
        { "empty", {} },
        { "garbage", garbage },
        { "truncated", std::vector<unsigned char> (good.bytes.begin(), good.bytes.begin() + static_cast<long> (good.bytes.size() / 2)) },
        { "header only", std::vector<unsigned char> (good.bytes.begin(), good.bytes.begin() + 8) },
        { "not XML", wrongText },
        { "over the size cap", std::vector<unsigned char> ((1u << 20) + 4096, ' ') },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MemoryStreams streams;
        streams.bytes = c.bytes;
        // Splits the longer cases over several reads: 4000 bytes at 333 a call take at least 13.
        streams.chunk = 333;
        auto in = streams.input();
        EXPECT_FALSE (state->load (host->plugin(), &in));
        // All cases run on the same instance against the same snapshot, so a change made by one
        // load would also fail the cases after it.
        EXPECT_EQ (values (*host), before);
    }
}
