/*
 * Gives plug-in and host one shared set of structs, enums and id strings, so that tables of C
 * function pointers can pass between separately built binaries. A host starts at Entry, asks it
 * for a PluginFactory, and gets a Plugin from that; each side then finds optional tables by
 * passing an id string to the other's get_extension. Audio runs through Process, which carries the
 * buffers and the event lists, and events begin with an EventHeader that tells how to read the
 * rest. The static_asserts at the end tie the declarations to fixed byte positions.
 */
#pragma once

// The CLAP 1.2 binary interface on x86-64 Linux, declared here by us: the objects a
// host and a plug-in hand each other, with every size and offset pinned, so a wrong
// field order fails to compile instead of crashing in a host. Plain C layout: natural
// alignment, no packing. Used by the plug-in (targets/clap/) and by the test host.

#include <cstddef>
#include <cstdint>

namespace clapabi
{

using Id = uint32_t;
constexpr Id invalidId = 0xFFFFFFFFu;
constexpr int nameSize = 256;
constexpr int pathSize = 1024;
// One and a half beats travel as 1.5 x 2147483648 = 3221225472, already more than an int32_t
// holds, which is why the positions in TransportEvent are int64_t. Divide by this factor to get
// beats or seconds back.
constexpr double fixedPointFactor = 2147483648.0; // beat and second times are value x 2^31

//==============================================================================
// Core objects
struct Version
{
    uint32_t major, minor, revision;
};
constexpr Version abiVersion { 1, 2, 0 };
// Looks at major alone: 1.0.0 and 2.0.0 pass whatever their minor and revision, 0.9.0 doesn't.
constexpr bool isCompatible (const Version& v) { return v.major >= 1; }

struct Host;
struct Plugin;
struct PluginDescriptor;

// The first object a host meets in the library. init comes before get_factory, and deinit after
// the last use of what the factories made. The version is 12 bytes with 4-byte alignment, so four
// bytes of padding put init at 16.
struct Entry
{
    Version version;
    bool (*init) (const char* pluginPath);
    void (*deinit)();
    const void* (*get_factory) (const char* factoryId);
};

struct PluginFactory
{
    uint32_t (*get_plugin_count) (const PluginFactory*);
    const PluginDescriptor* (*get_plugin_descriptor) (const PluginFactory*, uint32_t index);
    const Plugin* (*create_plugin) (const PluginFactory*, const Host*, const char* pluginId);
};

struct PluginDescriptor
{
    Version version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version_text;
    const char* description;
    // An array of strings that ends with a null pointer; there is no count, so a missing
    // terminator makes the reader run past the end.
    const char* const* features;
};

// The host's side of the conversation, handed to create_plugin. Functions take the Host pointer
// back, and the host finds its own object through host_data, which a plug-in leaves alone.
struct Host
{
    Version version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version_text;
    const void* (*get_extension) (const Host*, const char* extensionId);
    void (*request_restart) (const Host*);
    void (*request_process) (const Host*);
    void (*request_callback) (const Host*);
};

struct Process;

// One plug-in instance as a table of calls. The order is init, activate, start_processing, process
// for each block, then stop_processing, deactivate and destroy; activate and deactivate can repeat
// within that life. plugin_data leads from the table back to the plug-in's own object.
struct Plugin
{
    const PluginDescriptor* desc;
    void* plugin_data;
    bool (*init) (const Plugin*);
    void (*destroy) (const Plugin*);
    bool (*activate) (const Plugin*, double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void (*deactivate) (const Plugin*);
    bool (*start_processing) (const Plugin*);
    void (*stop_processing) (const Plugin*);
    void (*reset) (const Plugin*);
    int32_t (*process) (const Plugin*, const Process*);
    const void* (*get_extension) (const Plugin*, const char* extensionId);
    void (*on_main_thread) (const Plugin*);
};

// Samples are stored per channel: data32[1][0] is the first sample of the second channel. One of
// data32 and data64 is in use, and 64-bit data needs a port that declared audioPortSupports64Bits.
struct AudioBuffer
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // One bit per channel, lowest bit first: 3 says that both channels of a stereo buffer hold one
    // value throughout the block. It is a hint, so the samples are still written in full.
    uint64_t constant_mask;
};

struct EventHeader;

// A list read by index from 0 to size - 1, in order of time. Entries come back as headers and are
// cast to the full event only once space_id and type have been checked.
struct InputEvents
{
    void* ctx;
    uint32_t (*size) (const InputEvents*);
    const EventHeader* (*get) (const InputEvents*, uint32_t index);
};

struct OutputEvents
{
    void* ctx;
    bool (*try_push) (const OutputEvents*, const EventHeader*); // the host copies the event
};

struct TransportEvent;

struct Process
{
    int64_t steady_time; // -1 when unknown
    uint32_t frames_count;
    const TransportEvent* transport; // null when free-running
    const AudioBuffer* audio_inputs;
    AudioBuffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const InputEvents* in_events;
    const OutputEvents* out_events;
};

struct InputStream
{
    void* ctx;
    // May deliver less than asked, so a reader loops: 1000 bytes can arrive as 600, then 400, then
    // 0 for the end.
    int64_t (*read) (const InputStream*, void* buffer, uint64_t size); // count, 0 at the end, -1 error
};

struct OutputStream
{
    void* ctx;
    int64_t (*write) (const OutputStream*, const void* buffer, uint64_t size); // count, -1 error
};

enum ProcessStatus : int32_t
{
    processError = 0,
    processContinue = 1,
    processContinueIfNotQuiet = 2,
    processTail = 3,
    processSleep = 4,
};

//==============================================================================
// Events of the core space
constexpr uint16_t coreEventSpace = 0;

// These numbers mean something only when space_id is coreEventSpace; another space may use the
// same numbers for other events. The first four share the NoteEvent layout.
enum EventType : uint16_t
{
    eventNoteOn = 0,
    eventNoteOff = 1,
    eventNoteChoke = 2,
    eventNoteEnd = 3,
    eventNoteExpression = 4,
    eventParamValue = 5,
    eventParamMod = 6, // laid out as a value event, with the amount in place of the value
    eventParamGestureBegin = 7,
    eventParamGestureEnd = 8,
    eventTransport = 9,
    eventMidi = 10,
    eventMidiSysex = 11,
    eventMidi2 = 12,
};

enum EventFlags : uint32_t
{
    eventIsLive = 1,
    eventDontRecord = 2,
};

// Stands first in every event struct, so a pointer to it is also a pointer to the event. size
// covers the whole struct, e.g. 40 for a NoteEvent, which lets a receiver copy or skip a type it
// doesn't know.
struct EventHeader
{
    uint32_t size; // of the whole event
    uint32_t time; // frame within the block
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

// In note_id, port_index, channel and key, -1 is a wildcard: a note off with key 60 and -1
// elsewhere ends that key on all channels. key ends at byte 26, and six bytes of padding follow so
// that velocity lands on 32.
struct NoteEvent
{
    EventHeader header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity; // 0 to 1
};

struct NoteExpressionEvent
{
    EventHeader header;
    int32_t expression_id;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

// value is in the parameter's own range, min_value to max_value, not 0 to 1. note_id, port_index,
// channel and key narrow the change to certain notes, with -1 as the wildcard.
struct ParamValueEvent
{
    EventHeader header;
    Id param_id;
    // The pointer the plug-in gave in ParamInfo, sent back to spare a search by id; it can be
    // null, and then param_id has to do.
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

struct ParamGestureEvent
{
    EventHeader header;
    Id param_id;
};

// The first four bits say which fields of TransportEvent are valid. With flags 19 = 16 + 2 + 1 the
// transport plays with a known tempo and beat position, but song_pos_seconds and the time
// signature must not be read.
enum TransportFlags : uint32_t
{
    transportHasTempo = 1,
    transportHasBeatsTimeline = 2,
    transportHasSecondsTimeline = 4,
    transportHasTimeSignature = 8,
    transportIsPlaying = 16,
    transportIsRecording = 32,
    transportIsLoopActive = 64,
    transportIsWithinPreRoll = 128,
};

struct TransportEvent
{
    EventHeader header;
    uint32_t flags;
    int64_t song_pos_beats;   // fixed point
    int64_t song_pos_seconds; // fixed point
    double tempo;             // beats per minute
    double tempo_inc;         // per sample
    int64_t loop_start_beats;
    int64_t loop_end_beats;
    int64_t loop_start_seconds;
    int64_t loop_end_seconds;
    int64_t bar_start; // fixed point beats
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

struct MidiEvent
{
    EventHeader header;
    uint16_t port_index;
    uint8_t data[3];
};

struct MidiSysexEvent
{
    EventHeader header;
    uint16_t port_index;
    // Not part of the event's own bytes: header.size covers only the 40-byte struct, so a copy of
    // the event still points at the sender's buffer, and whoever keeps the message must copy the
    // bytes too.
    const uint8_t* buffer;
    uint32_t size;
};

struct Midi2Event
{
    EventHeader header;
    uint16_t port_index;
    uint32_t data[4];
};

//==============================================================================
// Identifiers
namespace ids
{
// Goes to Entry::get_factory; the ids below it go to get_extension. They are compared by content,
// since host and plug-in each have their own copy of the string.
constexpr const char* pluginFactory = "clap.plugin-factory";
constexpr const char* audioPorts = "clap.audio-ports";
constexpr const char* notePorts = "clap.note-ports";
constexpr const char* params = "clap.params";
constexpr const char* state = "clap.state";
constexpr const char* latency = "clap.latency";
constexpr const char* gui = "clap.gui";
constexpr const char* timerSupport = "clap.timer-support";
constexpr const char* posixFdSupport = "clap.posix-fd-support";
constexpr const char* threadCheck = "clap.thread-check";
constexpr const char* log = "clap.log";
constexpr const char* tail = "clap.tail";
} // namespace ids

//==============================================================================
// Extensions
struct AudioPortInfo
{
    Id id;
    char name[nameSize];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type; // null or "" unspecified, "mono", "stereo"
    // The id of the port on the other side that may share its buffer with this one, or invalidId
    // for none.
    Id in_place_pair;
};

enum AudioPortFlags : uint32_t
{
    audioPortIsMain = 1,
    audioPortSupports64Bits = 2,
    audioPortPrefers64Bits = 4,
    audioPortRequiresCommonSampleSize = 8,
};

struct PluginAudioPorts
{
    uint32_t (*count) (const Plugin*, bool isInput);
    bool (*get) (const Plugin*, uint32_t index, bool isInput, AudioPortInfo* info);
};

struct HostAudioPorts
{
    bool (*is_rescan_flag_supported) (const Host*, uint32_t flag);
    void (*rescan) (const Host*, uint32_t flags);
};

// Bits to be combined: supported_dialects 3 offers CLAP notes and MIDI, while preferred_dialect
// names a single one of them.
enum NoteDialect : uint32_t
{
    noteDialectClap = 1,
    noteDialectMidi = 2,
    noteDialectMidiMpe = 4,
    noteDialectMidi2 = 8,
};

struct NotePortInfo
{
    Id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[nameSize];
};

struct PluginNotePorts
{
    uint32_t (*count) (const Plugin*, bool isInput);
    bool (*get) (const Plugin*, uint32_t index, bool isInput, NotePortInfo* info);
};

struct HostNotePorts
{
    uint32_t (*supported_dialects) (const Host*);
    void (*rescan) (const Host*, uint32_t flags);
};

// The numbers jump from bit 5 to 10 and from 10 to 15; they are fixed by the interface, so the
// gaps can't be closed up.
enum ParamFlags : uint32_t
{
    paramIsStepped = 1u << 0,
    paramIsPeriodic = 1u << 1,
    paramIsHidden = 1u << 2,
    paramIsReadonly = 1u << 3,
    paramIsBypass = 1u << 4,
    paramIsAutomatable = 1u << 5,
    paramIsModulatable = 1u << 10,
    paramRequiresProcess = 1u << 15,
    paramIsEnum = 1u << 16,
};

enum ParamRescanFlags : uint32_t
{
    paramRescanValues = 1,
    paramRescanText = 2,
    paramRescanInfo = 4,
    paramRescanAll = 8,
};

enum ParamClearFlags : uint32_t
{
    paramClearAll = 1,
    paramClearAutomations = 2,
    paramClearModulations = 4,
};

// The arrays sit inside the struct: name fills 16 to 272, module the 1024 bytes up to 1296, where
// the doubles begin already aligned. Both texts need their terminating zero within the array.
struct ParamInfo
{
    Id id;
    uint32_t flags;
    void* cookie;
    char name[nameSize];
    char module[pathSize]; // '/'-separated
    double min_value;
    double max_value;
    double default_value;
};

// get_info goes by index, the others by the id it returned, so ids have to stay the same between
// sessions while indexes may change.
struct PluginParams
{
    uint32_t (*count) (const Plugin*);
    bool (*get_info) (const Plugin*, uint32_t index, ParamInfo* info);
    bool (*get_value) (const Plugin*, Id id, double* value);
    bool (*value_to_text) (const Plugin*, Id id, double value, char* text, uint32_t capacity);
    bool (*text_to_value) (const Plugin*, Id id, const char* text, double* value);
    // Carries parameter events while no process call does, and must not run at the same time as
    // process.
    void (*flush) (const Plugin*, const InputEvents* in, const OutputEvents* out);
};

struct HostParams
{
    void (*rescan) (const Host*, uint32_t flags);
    void (*clear) (const Host*, Id id, uint32_t flags);
    void (*request_flush) (const Host*);
};

struct PluginState
{
    bool (*save) (const Plugin*, const OutputStream*);
    bool (*load) (const Plugin*, const InputStream*);
};

struct HostState
{
    void (*mark_dirty) (const Host*);
};

struct PluginLatency
{
    uint32_t (*get) (const Plugin*);
};

struct HostLatency
{
    void (*changed) (const Host*);
};

// api tells which union member counts: x11 is read only after api was compared with windowApiX11.
// Either member starts at 8.
struct Window
{
    const char* api;
    union
    {
        unsigned long x11;
        void* ptr;
    };
};

struct GuiResizeHints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

constexpr const char* windowApiX11 = "x11";

// An embedded editor goes through create, get_size, set_parent and show, and ends with destroy,
// after which create may be called again. All of it happens on the main thread.
struct PluginGui
{
    bool (*is_api_supported) (const Plugin*, const char* api, bool isFloating);
    bool (*get_preferred_api) (const Plugin*, const char** api, bool* isFloating);
    bool (*create) (const Plugin*, const char* api, bool isFloating);
    void (*destroy) (const Plugin*);
    bool (*set_scale) (const Plugin*, double scale);
    bool (*get_size) (const Plugin*, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const Plugin*);
    bool (*get_resize_hints) (const Plugin*, GuiResizeHints* hints);
    bool (*adjust_size) (const Plugin*, uint32_t* width, uint32_t* height);
    bool (*set_size) (const Plugin*, uint32_t width, uint32_t height);
    bool (*set_parent) (const Plugin*, const Window* window);
    bool (*set_transient) (const Plugin*, const Window* window);
    void (*suggest_title) (const Plugin*, const char* title);
    bool (*show) (const Plugin*);
    bool (*hide) (const Plugin*);
};

struct HostGui
{
    void (*resize_hints_changed) (const Host*);
    bool (*request_resize) (const Host*, uint32_t width, uint32_t height);
    bool (*request_show) (const Host*);
    bool (*request_hide) (const Host*);
    void (*closed) (const Host*, bool wasDestroyed);
};

struct PluginTimerSupport
{
    void (*on_timer) (const Plugin*, Id timerId);
};

struct HostTimerSupport
{
    bool (*register_timer) (const Host*, uint32_t periodMs, Id* timerId);
    bool (*unregister_timer) (const Host*, Id timerId);
};

// Used in both directions: as the events to watch for in register_fd and modify_fd, and as the
// events that occurred in on_fd.
enum PosixFdFlags : uint32_t
{
    posixFdRead = 1,
    posixFdWrite = 2,
    posixFdError = 4,
};

struct PluginPosixFdSupport
{
    void (*on_fd) (const Plugin*, int fd, uint32_t flags);
};

struct HostPosixFdSupport
{
    bool (*register_fd) (const Host*, int fd, uint32_t flags);
    bool (*modify_fd) (const Host*, int fd, uint32_t flags);
    bool (*unregister_fd) (const Host*, int fd);
};

struct HostThreadCheck
{
    bool (*is_main_thread) (const Host*);
    bool (*is_audio_thread) (const Host*);
};

struct HostLog
{
    void (*log) (const Host*, int32_t severity, const char* message);
};

//==============================================================================
// The layout, field by field.
#define TAVO_CLAP_AT(type, field, offset) static_assert (offsetof (type, field) == (offset), #type "::" #field)
// offsetof can't see what follows the last field, so the size check catches a member added at the
// end that makes the struct grow.
#define TAVO_CLAP_SIZE(type, bytes) static_assert (sizeof (type) == (bytes), #type)

// The offsets below rest on these sizes. unsigned long is included because of Window::x11; where
// it has 4 bytes the build stops here.
static_assert (sizeof (bool) == 1 && sizeof (void*) == 8 && sizeof (double) == 8 && sizeof (unsigned long) == 8);

TAVO_CLAP_SIZE (Version, 12); static_assert (alignof (Version) == 4);
TAVO_CLAP_AT (Version, major, 0); TAVO_CLAP_AT (Version, minor, 4); TAVO_CLAP_AT (Version, revision, 8);

TAVO_CLAP_SIZE (Entry, 40);
TAVO_CLAP_AT (Entry, version, 0); TAVO_CLAP_AT (Entry, init, 16); TAVO_CLAP_AT (Entry, deinit, 24);
TAVO_CLAP_AT (Entry, get_factory, 32);

TAVO_CLAP_SIZE (PluginFactory, 24);
TAVO_CLAP_AT (PluginFactory, get_plugin_count, 0); TAVO_CLAP_AT (PluginFactory, get_plugin_descriptor, 8);
TAVO_CLAP_AT (PluginFactory, create_plugin, 16);

TAVO_CLAP_SIZE (PluginDescriptor, 88);
TAVO_CLAP_AT (PluginDescriptor, version, 0); TAVO_CLAP_AT (PluginDescriptor, id, 16);
TAVO_CLAP_AT (PluginDescriptor, name, 24); TAVO_CLAP_AT (PluginDescriptor, vendor, 32);
TAVO_CLAP_AT (PluginDescriptor, url, 40); TAVO_CLAP_AT (PluginDescriptor, manual_url, 48);
TAVO_CLAP_AT (PluginDescriptor, support_url, 56); TAVO_CLAP_AT (PluginDescriptor, version_text, 64);
TAVO_CLAP_AT (PluginDescriptor, description, 72); TAVO_CLAP_AT (PluginDescriptor, features, 80);

TAVO_CLAP_SIZE (Host, 88);
TAVO_CLAP_AT (Host, version, 0); TAVO_CLAP_AT (Host, host_data, 16); TAVO_CLAP_AT (Host, name, 24);
TAVO_CLAP_AT (Host, vendor, 32); TAVO_CLAP_AT (Host, url, 40); TAVO_CLAP_AT (Host, version_text, 48);
TAVO_CLAP_AT (Host, get_extension, 56); TAVO_CLAP_AT (Host, request_restart, 64);
TAVO_CLAP_AT (Host, request_process, 72); TAVO_CLAP_AT (Host, request_callback, 80);

TAVO_CLAP_SIZE (Plugin, 96);
TAVO_CLAP_AT (Plugin, desc, 0); TAVO_CLAP_AT (Plugin, plugin_data, 8); TAVO_CLAP_AT (Plugin, init, 16);
TAVO_CLAP_AT (Plugin, destroy, 24); TAVO_CLAP_AT (Plugin, activate, 32); TAVO_CLAP_AT (Plugin, deactivate, 40);
TAVO_CLAP_AT (Plugin, start_processing, 48); TAVO_CLAP_AT (Plugin, stop_processing, 56);
TAVO_CLAP_AT (Plugin, reset, 64); TAVO_CLAP_AT (Plugin, process, 72); TAVO_CLAP_AT (Plugin, get_extension, 80);
TAVO_CLAP_AT (Plugin, on_main_thread, 88);

TAVO_CLAP_SIZE (Process, 64);
TAVO_CLAP_AT (Process, steady_time, 0); TAVO_CLAP_AT (Process, frames_count, 8);
TAVO_CLAP_AT (Process, transport, 16); TAVO_CLAP_AT (Process, audio_inputs, 24);
TAVO_CLAP_AT (Process, audio_outputs, 32); TAVO_CLAP_AT (Process, audio_inputs_count, 40);
TAVO_CLAP_AT (Process, audio_outputs_count, 44); TAVO_CLAP_AT (Process, in_events, 48);
TAVO_CLAP_AT (Process, out_events, 56);

TAVO_CLAP_SIZE (AudioBuffer, 32);
TAVO_CLAP_AT (AudioBuffer, data32, 0); TAVO_CLAP_AT (AudioBuffer, data64, 8);
TAVO_CLAP_AT (AudioBuffer, channel_count, 16); TAVO_CLAP_AT (AudioBuffer, latency, 20);
TAVO_CLAP_AT (AudioBuffer, constant_mask, 24);

TAVO_CLAP_SIZE (InputEvents, 24);
TAVO_CLAP_AT (InputEvents, ctx, 0); TAVO_CLAP_AT (InputEvents, size, 8); TAVO_CLAP_AT (InputEvents, get, 16);
TAVO_CLAP_SIZE (OutputEvents, 16);
TAVO_CLAP_AT (OutputEvents, ctx, 0); TAVO_CLAP_AT (OutputEvents, try_push, 8);
TAVO_CLAP_SIZE (InputStream, 16);
TAVO_CLAP_AT (InputStream, ctx, 0); TAVO_CLAP_AT (InputStream, read, 8);
TAVO_CLAP_SIZE (OutputStream, 16);
TAVO_CLAP_AT (OutputStream, ctx, 0); TAVO_CLAP_AT (OutputStream, write, 8);

TAVO_CLAP_SIZE (EventHeader, 16); static_assert (alignof (EventHeader) == 4);
TAVO_CLAP_AT (EventHeader, size, 0); TAVO_CLAP_AT (EventHeader, time, 4); TAVO_CLAP_AT (EventHeader, space_id, 8);
TAVO_CLAP_AT (EventHeader, type, 10); TAVO_CLAP_AT (EventHeader, flags, 12);

TAVO_CLAP_SIZE (NoteEvent, 40);
TAVO_CLAP_AT (NoteEvent, note_id, 16); TAVO_CLAP_AT (NoteEvent, port_index, 20); TAVO_CLAP_AT (NoteEvent, channel, 22);
TAVO_CLAP_AT (NoteEvent, key, 24); TAVO_CLAP_AT (NoteEvent, velocity, 32);

TAVO_CLAP_SIZE (NoteExpressionEvent, 40);
TAVO_CLAP_AT (NoteExpressionEvent, expression_id, 16); TAVO_CLAP_AT (NoteExpressionEvent, note_id, 20);
TAVO_CLAP_AT (NoteExpressionEvent, port_index, 24); TAVO_CLAP_AT (NoteExpressionEvent, channel, 26);
TAVO_CLAP_AT (NoteExpressionEvent, key, 28); TAVO_CLAP_AT (NoteExpressionEvent, value, 32);

TAVO_CLAP_SIZE (ParamValueEvent, 56);
TAVO_CLAP_AT (ParamValueEvent, param_id, 16); TAVO_CLAP_AT (ParamValueEvent, cookie, 24);
TAVO_CLAP_AT (ParamValueEvent, note_id, 32); TAVO_CLAP_AT (ParamValueEvent, port_index, 36);
TAVO_CLAP_AT (ParamValueEvent, channel, 38); TAVO_CLAP_AT (ParamValueEvent, key, 40);
TAVO_CLAP_AT (ParamValueEvent, value, 48);

TAVO_CLAP_SIZE (ParamGestureEvent, 20); static_assert (alignof (ParamGestureEvent) == 4);
TAVO_CLAP_AT (ParamGestureEvent, param_id, 16);

// flags ends at 20 and padding fills up to 24 for the first int64_t. From there nothing is wasted:
// 96 + 4 + 2 + 2 = 104.
TAVO_CLAP_SIZE (TransportEvent, 104);
TAVO_CLAP_AT (TransportEvent, flags, 16); TAVO_CLAP_AT (TransportEvent, song_pos_beats, 24);
TAVO_CLAP_AT (TransportEvent, song_pos_seconds, 32); TAVO_CLAP_AT (TransportEvent, tempo, 40);
TAVO_CLAP_AT (TransportEvent, tempo_inc, 48); TAVO_CLAP_AT (TransportEvent, loop_start_beats, 56);
TAVO_CLAP_AT (TransportEvent, loop_end_beats, 64); TAVO_CLAP_AT (TransportEvent, loop_start_seconds, 72);
TAVO_CLAP_AT (TransportEvent, loop_end_seconds, 80); TAVO_CLAP_AT (TransportEvent, bar_start, 88);
TAVO_CLAP_AT (TransportEvent, bar_number, 96); TAVO_CLAP_AT (TransportEvent, tsig_num, 100);
TAVO_CLAP_AT (TransportEvent, tsig_denom, 102);

TAVO_CLAP_SIZE (MidiEvent, 24); static_assert (alignof (MidiEvent) == 4);
TAVO_CLAP_AT (MidiEvent, port_index, 16); TAVO_CLAP_AT (MidiEvent, data, 18);
TAVO_CLAP_SIZE (MidiSysexEvent, 40);
TAVO_CLAP_AT (MidiSysexEvent, port_index, 16); TAVO_CLAP_AT (MidiSysexEvent, buffer, 24);
TAVO_CLAP_AT (MidiSysexEvent, size, 32);
TAVO_CLAP_SIZE (Midi2Event, 36); static_assert (alignof (Midi2Event) == 4);
TAVO_CLAP_AT (Midi2Event, port_index, 16); TAVO_CLAP_AT (Midi2Event, data, 20);

// name ends at 4 + 256 = 260. port_type needs a multiple of eight and so moves from 268 to 272,
// and 4 bytes after in_place_pair round 284 up to 288.
TAVO_CLAP_SIZE (AudioPortInfo, 288);
TAVO_CLAP_AT (AudioPortInfo, id, 0); TAVO_CLAP_AT (AudioPortInfo, name, 4); TAVO_CLAP_AT (AudioPortInfo, flags, 260);
TAVO_CLAP_AT (AudioPortInfo, channel_count, 264); TAVO_CLAP_AT (AudioPortInfo, port_type, 272);
TAVO_CLAP_AT (AudioPortInfo, in_place_pair, 280);
TAVO_CLAP_SIZE (PluginAudioPorts, 16); TAVO_CLAP_AT (PluginAudioPorts, get, 8);
TAVO_CLAP_SIZE (HostAudioPorts, 16); TAVO_CLAP_AT (HostAudioPorts, rescan, 8);

TAVO_CLAP_SIZE (NotePortInfo, 268); static_assert (alignof (NotePortInfo) == 4);
TAVO_CLAP_AT (NotePortInfo, id, 0); TAVO_CLAP_AT (NotePortInfo, supported_dialects, 4);
TAVO_CLAP_AT (NotePortInfo, preferred_dialect, 8); TAVO_CLAP_AT (NotePortInfo, name, 12);
TAVO_CLAP_SIZE (PluginNotePorts, 16); TAVO_CLAP_AT (PluginNotePorts, get, 8);
TAVO_CLAP_SIZE (HostNotePorts, 16); TAVO_CLAP_AT (HostNotePorts, rescan, 8);

TAVO_CLAP_SIZE (ParamInfo, 1320);
TAVO_CLAP_AT (ParamInfo, id, 0); TAVO_CLAP_AT (ParamInfo, flags, 4); TAVO_CLAP_AT (ParamInfo, cookie, 8);
TAVO_CLAP_AT (ParamInfo, name, 16); TAVO_CLAP_AT (ParamInfo, module, 272); TAVO_CLAP_AT (ParamInfo, min_value, 1296);
TAVO_CLAP_AT (ParamInfo, max_value, 1304); TAVO_CLAP_AT (ParamInfo, default_value, 1312);
TAVO_CLAP_SIZE (PluginParams, 48);
TAVO_CLAP_AT (PluginParams, count, 0); TAVO_CLAP_AT (PluginParams, get_info, 8); TAVO_CLAP_AT (PluginParams, get_value, 16);
TAVO_CLAP_AT (PluginParams, value_to_text, 24); TAVO_CLAP_AT (PluginParams, text_to_value, 32);
TAVO_CLAP_AT (PluginParams, flush, 40);
TAVO_CLAP_SIZE (HostParams, 24);
TAVO_CLAP_AT (HostParams, rescan, 0); TAVO_CLAP_AT (HostParams, clear, 8); TAVO_CLAP_AT (HostParams, request_flush, 16);

TAVO_CLAP_SIZE (PluginState, 16); TAVO_CLAP_AT (PluginState, load, 8);
TAVO_CLAP_SIZE (HostState, 8);
TAVO_CLAP_SIZE (PluginLatency, 8);
TAVO_CLAP_SIZE (HostLatency, 8);

TAVO_CLAP_SIZE (Window, 16); TAVO_CLAP_AT (Window, api, 0); TAVO_CLAP_AT (Window, x11, 8);
TAVO_CLAP_SIZE (GuiResizeHints, 12); static_assert (alignof (GuiResizeHints) == 4);
TAVO_CLAP_AT (GuiResizeHints, can_resize_horizontally, 0); TAVO_CLAP_AT (GuiResizeHints, can_resize_vertically, 1);
TAVO_CLAP_AT (GuiResizeHints, preserve_aspect_ratio, 2); TAVO_CLAP_AT (GuiResizeHints, aspect_ratio_width, 4);
TAVO_CLAP_AT (GuiResizeHints, aspect_ratio_height, 8);
// Fifteen pointers of eight bytes. These checks go by member names, so two entries swapped in the
// declaration are caught even where their signatures agree, as with show and hide.
TAVO_CLAP_SIZE (PluginGui, 120);
TAVO_CLAP_AT (PluginGui, is_api_supported, 0); TAVO_CLAP_AT (PluginGui, get_preferred_api, 8);
TAVO_CLAP_AT (PluginGui, create, 16); TAVO_CLAP_AT (PluginGui, destroy, 24); TAVO_CLAP_AT (PluginGui, set_scale, 32);
TAVO_CLAP_AT (PluginGui, get_size, 40); TAVO_CLAP_AT (PluginGui, can_resize, 48);
TAVO_CLAP_AT (PluginGui, get_resize_hints, 56); TAVO_CLAP_AT (PluginGui, adjust_size, 64);
TAVO_CLAP_AT (PluginGui, set_size, 72); TAVO_CLAP_AT (PluginGui, set_parent, 80);
TAVO_CLAP_AT (PluginGui, set_transient, 88); TAVO_CLAP_AT (PluginGui, suggest_title, 96);
TAVO_CLAP_AT (PluginGui, show, 104); TAVO_CLAP_AT (PluginGui, hide, 112);
TAVO_CLAP_SIZE (HostGui, 40);
TAVO_CLAP_AT (HostGui, resize_hints_changed, 0); TAVO_CLAP_AT (HostGui, request_resize, 8);
TAVO_CLAP_AT (HostGui, request_show, 16); TAVO_CLAP_AT (HostGui, request_hide, 24); TAVO_CLAP_AT (HostGui, closed, 32);

TAVO_CLAP_SIZE (PluginTimerSupport, 8);
TAVO_CLAP_SIZE (HostTimerSupport, 16); TAVO_CLAP_AT (HostTimerSupport, unregister_timer, 8);
TAVO_CLAP_SIZE (PluginPosixFdSupport, 8);
TAVO_CLAP_SIZE (HostPosixFdSupport, 24);
TAVO_CLAP_AT (HostPosixFdSupport, register_fd, 0); TAVO_CLAP_AT (HostPosixFdSupport, modify_fd, 8);
TAVO_CLAP_AT (HostPosixFdSupport, unregister_fd, 16);
TAVO_CLAP_SIZE (HostThreadCheck, 16); TAVO_CLAP_AT (HostThreadCheck, is_audio_thread, 8);
TAVO_CLAP_SIZE (HostLog, 8);

#undef TAVO_CLAP_AT
#undef TAVO_CLAP_SIZE

} // namespace clapabi
