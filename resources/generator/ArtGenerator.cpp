// Draws every image and icon of the editor and writes them into a folder, as PNG
// and SVG files, with one C++ source that embeds them all under their resource
// names ("main_knob_png", "velmoralogo_svg", ...).
//
// Images hold twice their on-screen size; film strips stack their frames
// vertically with frame 0 at the minimum. Everything is deterministic.
//
// Usage: ArtGenerator <output folder> <OpenSans-Bold.ttf>

#include "IconArt.h"
#include "PanelArt.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace
{
using namespace art;
using juce::Colour;
using juce::Image;

struct ImageEntry
{
    const char* file; // the resource name is the file name with '.' made '_', '_' before a digit
    int width, height, frames;
    std::function<Image (int width, int height, int frames)> draw;
};

const KnobStyle blackKnob { Colour (0xff3b3d40), Colour (0xff0b0c0d), Colour (0xff3a3c40), Colour (0xff141517),
                            Colour (0xfff4f4f4), 0.82f, 0.7f, 24 };
const KnobStyle ivoryKnob { Colour (0xfff1e9d6), Colour (0xffa39780), Colour (0xfffbf6ea), Colour (0xffc8bda5),
                            Colour (0xff1a1a1a), 0.8f, 0.74f, 0 };
const KnobStyle driveKnob { Colour (0xff2f3033), Colour (0xff08090a), Colour (0xff2c2d30), Colour (0xff0f1011),
                            lampLit, 0.78f, 0.7f, 18 };
const KnobStyle toneKnob { Colour (0xff2f3033), Colour (0xff08090a), Colour (0xff2c2d30), Colour (0xff0f1011),
                           Colour (0xfff1e9d6), 0.74f, 0.68f, 14 };
const KnobStyle metalKnob { Colour (0xffe1e4e7), Colour (0xff7d8389), Colour (0xfff5f6f7), Colour (0xffa9aeb4),
                            Colour (0xff141414), 0.8f, 0.72f, 36 };
const KnobStyle bakeliteKnob { Colour (0xff6a3226), Colour (0xff2a110c), Colour (0xff5c2a20), Colour (0xff2e140e),
                               Colour (0xfff1e9d6), 0.8f, 0.7f, 0 };

std::function<Image (int, int, int)> knob (const KnobStyle& style)
{
    return [style] (int w, int h, int n) { return knobStrip (w, h, n, style); };
}

std::function<Image (int, int, int)> push (ButtonKind kind, Colour capColour, bool on)
{
    return [=] (int w, int h, int) { return button (w, h, kind, capColour, on); };
}

std::function<Image (int, int, int)> icon (TopIcon which, bool on)
{
    return [=] (int w, int h, int) { return topBarIcon (w, h, which, on); };
}

std::function<Image (int, int, int)> module (ModuleStyle style)
{
    return [=] (int w, int h, int) { return modulePanel (w, h, style); };
}

const Colour ivoryCap (0xffe9e6df), greyCap (0xffc9ccd0), sandCap (0xffe2c79c), darkCap (0xff3c3f43);

std::vector<ImageEntry> imageTable()
{
    return {
        // The image store's 37 images.
        { "background.png", 2400, 1250, 1, [] (int w, int h, int) { return panelBackground (w, h); } },
        { "main_knob.png", 110, 14190, 129, knob (blackKnob) },
        { "main_knob2.png", 94, 12126, 129, knob (blackKnob) },
        { "sync_on.png", 40, 40, 1, push (ButtonKind::round, darkCap, true) },
        { "sync_off.png", 40, 40, 1, push (ButtonKind::round, darkCap, false) },
        { "keys_on.png", 67, 112, 1, push (ButtonKind::page, darkCap, true) },
        { "keys_off.png", 67, 112, 1, push (ButtonKind::page, darkCap, false) },
        { "scews_x2.png", 1864, 358, 1, [] (int w, int h, int) { return lowerPanel (w, h); } },
        { "phaser.png", 460, 290, 1, module (ModuleStyle::phaser) },
        { "echo.png", 460, 290, 1, module (ModuleStyle::echo) },
        { "overdrive.png", 460, 290, 1, module (ModuleStyle::drive) },
        { "spring.png", 460, 290, 1, module (ModuleStyle::spring) },
        { "phase_knob.png", 119, 15222, 129, knob (ivoryKnob) },
        { "overdrive_knob.png", 120, 16512, 129, knob (driveKnob) },
        { "tone_knob.png", 106, 13416, 129, knob (toneKnob) },
        { "echo_knob.png", 118, 15222, 129, knob (metalKnob) },
        { "spring_knob.png", 90, 11352, 129, knob (bakeliteKnob) },
        { "stomp_on.png", 70, 51, 1, push (ButtonKind::stomp, darkCap, true) },
        { "stomp_off.png", 70, 51, 1, push (ButtonKind::stomp, darkCap, false) },
        { "fx_on.png", 54, 128, 1, push (ButtonKind::page, darkCap, true) },
        { "fx_off.png", 54, 128, 1, push (ButtonKind::page, darkCap, false) },
        { "bender.png", 246, 7998, 129, [] (int w, int h, int n) { return wheelStrip (w, h, n); } },
        { "white_on.png", 100, 166, 1, push (ButtonKind::lamp, ivoryCap, true) },
        { "white_off.png", 100, 166, 1, push (ButtonKind::lamp, ivoryCap, false) },
        { "white2_on.png", 100, 166, 1, push (ButtonKind::lamp, greyCap, true) },
        { "white2_off.png", 100, 166, 1, push (ButtonKind::lamp, greyCap, false) },
        { "white3_on.png", 100, 166, 1, push (ButtonKind::lamp, sandCap, true) },
        { "white3_off.png", 100, 166, 1, push (ButtonKind::lamp, sandCap, false) },
        { "lfo_off.png", 132, 76, 1, push (ButtonKind::wide, darkCap, false) },
        { "lfo_on.png", 132, 76, 1, push (ButtonKind::wide, darkCap, true) },
        { "4way_switch.png", 58, 640, 4, [] (int w, int h, int n) { return leverSwitchStrip (w, h, n, false); } },
        { "3way_switch.png", 58, 480, 3, [] (int w, int h, int n) { return leverSwitchStrip (w, h, n, false); } },
        { "3way_switch_small_horiz.png", 160, 174, 3, [] (int w, int h, int n) { return leverSwitchStrip (w, h, n, true); } },
        { "2way_on.png", 58, 120, 1, [] (int w, int h, int) { return twoWaySwitch (w, h, true); } },
        { "2way_off.png", 58, 120, 1, [] (int w, int h, int) { return twoWaySwitch (w, h, false); } },
        { "slider.png", 104, 30960, 129, [] (int w, int h, int n) { return faderStrip (w, h, n); } },
        { "indent.png", 212, 30, 1, [] (int w, int h, int) { return wheelWell (w, h); } },

        // The top bar's buttons, off (darker) and on.
        { "prev_off_2x.png", 42, 24, 1, icon (TopIcon::previous, false) },
        { "prev_on_2x.png", 42, 24, 1, icon (TopIcon::previous, true) },
        { "next_off_2x.png", 42, 24, 1, icon (TopIcon::next, false) },
        { "next_on_2x.png", 42, 24, 1, icon (TopIcon::next, true) },
        { "save_off_2x.png", 62, 50, 1, icon (TopIcon::save, false) },
        { "save_on_2x.png", 62, 50, 1, icon (TopIcon::save, true) },
        { "delete_off_2x.png", 62, 50, 1, icon (TopIcon::erase, false) },
        { "delete_on_2x.png", 62, 50, 1, icon (TopIcon::erase, true) },
        { "random_off_2x.png", 62, 50, 1, icon (TopIcon::randomize, false) },
        { "random_on_2x.png", 62, 50, 1, icon (TopIcon::randomize, true) },
        { "bell_off_2x.png", 40, 40, 1, icon (TopIcon::bell, false) },
        { "bell_on_2x.png", 40, 40, 1, icon (TopIcon::bell, true) },
        { "more_off_2x.png", 40, 40, 1, icon (TopIcon::more, false) },
        { "more_on_2x.png", 40, 40, 1, icon (TopIcon::more, true) },
        { "bypass_off_2x.png", 40, 40, 1, icon (TopIcon::power, false) },
        { "bypass_on_2x.png", 40, 40, 1, icon (TopIcon::power, true) },
    };
}

struct IconEntry
{
    const char* file;
    std::function<Icon (const juce::Font& bold)> draw;
};

std::vector<IconEntry> iconTable()
{
    return {
        { "velmoralogo.svg", [] (const juce::Font&) { return makerLogo(); } },
        { "tavo_title.svg", [] (const juce::Font& bold) { return titleLettering (bold); } },
        { "cogwheel.svg", [] (const juce::Font&) { return cogwheel(); } },
        { "discord.svg", [] (const juce::Font&) { return discordGlyph(); } },
        { "instagram.svg", [] (const juce::Font&) { return instagramGlyph(); } },
        { "bluesky.svg", [] (const juce::Font&) { return blueskyGlyph(); } },
        { "facebook.svg", [] (const juce::Font&) { return facebookGlyph(); } },
        { "youtube.svg", [] (const juce::Font&) { return youtubeGlyph(); } },
        { "notice_download.svg", [] (const juce::Font&) { return downloadGlyph(); } },
        { "notice_face.svg", [] (const juce::Font&) { return faceGlyph(); } },
        { "notice_news.svg", [] (const juce::Font&) { return newspaperGlyph(); } },
    };
}

// "4way_switch.png" -> "_4way_switch_png", as the framework's resource compiler names files.
juce::String resourceName (const juce::String& file)
{
    auto name = file.replaceCharacter ('.', '_').replaceCharacter ('-', '_');
    return juce::CharacterFunctions::isDigit (name[0]) ? "_" + name : name;
}

struct Output
{
    juce::String file, name;
    juce::MemoryBlock bytes;
};

bool writeFile (const juce::File& file, const void* data, size_t size)
{
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

// FNV-1a: enough to tell two versions of a file apart.
juce::String contentHash (const juce::MemoryBlock& bytes)
{
    juce::uint64 hash = 14695981039346656037ull;
    for (size_t i = 0; i < bytes.getSize(); ++i)
        hash = (hash ^ static_cast<juce::uint8> (bytes[i])) * 1099511628211ull;
    return juce::String::toHexString (static_cast<juce::int64> (hash));
}

// The embedding source: each file is pulled in by the assembler (.incbin), which
// costs nothing to compile, unlike a 30 MB array initialiser. Each line carries
// the file's hash, so a compiler cache never hands back an object with old art.
juce::String embeddingSource (const juce::File& folder, const std::vector<Output>& outputs)
{
    juce::MemoryOutputStream src;
    src << "// Generated at build time by the art generator; do not edit.\n"
           "#include \"resources/EditorResources.h\"\n\n";
    for (const auto& output : outputs)
    {
        const auto symbol = "tavo_art_" + output.name;
        const auto path = folder.getChildFile (output.file).getFullPathName();
        src << "__asm__ (\".section .rodata\\n.balign 16\\n.local " << symbol << "\\n.type " << symbol << ", @object\\n"
            << symbol << ":\\n.incbin \\\"" << path << "\\\"\\n.size " << symbol << ", " << (int) output.bytes.getSize()
            << "\\n.previous # " << contentHash (output.bytes) << "\");\n"
            << "extern \"C\" const unsigned char " << symbol << "[];\n";
    }
    src << "\nnamespace tavo::resources::embedded\n{\n"
           "extern const NamedResource artTable[];\n"
           "extern const std::size_t artTableCount;\n\n"
           "const NamedResource artTable[] = {\n";
    for (const auto& output : outputs)
        src << "    { \"" << output.name << "\", tavo_art_" << output.name << ", " << (int) output.bytes.getSize() << " },\n";
    src << "};\nconst std::size_t artTableCount = " << (int) outputs.size() << ";\n}\n";
    return src.toString();
}
} // namespace

static int generate (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <output folder> <OpenSans-Bold.ttf>\n", argv[0]);
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "could not create %s\n", argv[1]);
        return 1;
    }

    juce::MemoryBlock fontData;
    if (! juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]).loadFileAsData (fontData))
    {
        std::fprintf (stderr, "could not read %s\n", argv[2]);
        return 1;
    }
    const auto boldFace = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (boldFace == nullptr)
    {
        std::fprintf (stderr, "%s is no font\n", argv[2]);
        return 1;
    }
    const juce::Font bold (boldFace);

    std::vector<Output> outputs;
    for (const auto& entry : imageTable())
    {
        if (entry.frames < 1 || entry.height % entry.frames != 0)
        {
            std::fprintf (stderr, "%s: %d frames do not divide a height of %d\n", entry.file, entry.frames, entry.height);
            return 1;
        }
        const auto image = entry.draw (entry.width, entry.height, entry.frames);
        juce::MemoryOutputStream png;
        if (image.getWidth() != entry.width || image.getHeight() != entry.height
            || ! juce::PNGImageFormat().writeImageToStream (image, png))
        {
            std::fprintf (stderr, "could not draw %s\n", entry.file);
            return 1;
        }
        outputs.push_back ({ entry.file, resourceName (entry.file), png.getMemoryBlock() });
        if (! writeFile (folder.getChildFile (entry.file), png.getData(), png.getDataSize()))
        {
            std::fprintf (stderr, "could not write %s\n", entry.file);
            return 1;
        }
    }
    for (const auto& entry : iconTable())
    {
        const auto svg = toSvg (entry.draw (bold)).toStdString();
        outputs.push_back ({ entry.file, resourceName (entry.file), juce::MemoryBlock (svg.data(), svg.size()) });
        if (! writeFile (folder.getChildFile (entry.file), svg.data(), svg.size()))
        {
            std::fprintf (stderr, "could not write %s\n", entry.file);
            return 1;
        }
    }

    const auto source = embeddingSource (folder, outputs).toStdString();
    if (! writeFile (folder.getChildFile ("EditorArt.cpp"), source.data(), source.size()))
    {
        std::fprintf (stderr, "could not write EditorArt.cpp\n");
        return 1;
    }
    return 0;
}

int main (int argc, char** argv)
{
    const int result = generate (argc, argv);
    juce::DeletedAtShutdown::deleteAll(); // the font engine's singletons
    return result;
}
