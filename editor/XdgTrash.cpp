/*
 * Moves a file into the user's trash folder in two steps: a small info file reserves a free name
 * and records the old path and time, then the file itself is moved under that name. The info file
 * must come first, so that a trashed file has its record. If either step fails, the info file is
 * removed again and the caller gets an empty File.
 */
#include "editor/XdgTrash.h"

#include "processor/CorvelSettings.h"

namespace corvel
{
namespace
{
// The info file's Path is a URI path: bytes outside the unreserved set as %XX.
juce::String escapedPath (const juce::String& path)
{
    juce::String escaped;
    const auto utf8 = path.toUTF8();
    // Goes byte by byte through the UTF-8 text, not by character: a space becomes %20 and "é", two
    // bytes, becomes %C3%A9. The padding keeps two digits for bytes below 0x10.
    for (auto* p = utf8.getAddress(); *p != 0; ++p)
    {
        const auto byte = (unsigned char) *p;
        if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) && byte < 0x80)
            escaped << (char) byte;
        else if (byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~')
            escaped << (char) byte;
        else
            escaped << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }
    return escaped;
}
} // namespace

juce::File getXdgTrashFolder()
{
    return juce::File ("~/.local/share/Trash");
}

juce::File moveToXdgTrash (const juce::File& file)
{
    if (! file.exists())
        return {};

    const auto trash = getXdgTrashFolder();
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");
    if (! filesFolder.createDirectory() || ! infoFolder.createDirectory())
        return {};

    // The info file claims the name first, as the layout asks; a name already taken in
    // either folder gets a number.
    juce::File target, info;
    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        // The number goes before the extension: a second "Pad.vlp" becomes "Pad.2.vlp", with
        // "Pad.2.vlp.trashinfo" beside it in info.
        const auto name = attempt == 1 ? file.getFileName()
                                       : file.getFileNameWithoutExtension() + "." + juce::String (attempt)
                                             + file.getFileExtension();
        target = filesFolder.getChildFile (name);
        info = infoFolder.getChildFile (name + ".trashinfo");
        if (! target.exists() && ! info.exists() && info.create().wasOk())
            break;
        // Emptied after each failed try, so running out of numbers is recognised below.
        target = info = juce::File();
    }
    if (target == juce::File())
        return {};

    const auto text = "[Trash Info]\nPath=" + escapedPath (file.getFullPathName()) + "\nDeletionDate="
                      + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    // If the info text cannot be written, the move is not attempted.
    if (! CorvelSettings::writeTextFileSafely (info, text) || ! file.moveFileTo (target))
    {
        info.deleteFile();
        return {};
    }
    return target;
}
} // namespace corvel
