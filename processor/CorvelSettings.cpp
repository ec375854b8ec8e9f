/*
 * Finds and creates the maker's folders, and holds two settings documents in memory, each one flat
 * XML element whose attributes are the settings. Loading checks the file's size, scans its text,
 * parses it and keeps a sorted copy; the getters and setters then work on that copy and load it on
 * first use. A setter changes memory only, so a save call must follow, and a new load discards
 * what was not saved. Saves serialise the element, write it to a temporary file and swap that in
 * for the target.
 */
#include "processor/CorvelSettings.h"

#include "processor/CheckedText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvel
{
namespace
{
// Between the maker folder and the product name.
constexpr const char* presetsFolderText = "/Presets/";
// Fixed, not built from makerName: an instance with another maker name uses the same file name
// inside its own folder.
constexpr const char* globalFileName = "Velmora.vls";
constexpr const char* globalRootName = "VELMORA_GLOBAL_SETTINGS";
constexpr int maxLinkHops = 32;

juce::String withoutSpaces (const juce::String& name) { return name.removeCharacters (" "); }

// JUCE's parser recurses once per nesting level, expands the entities a DTD defines
// (recursively, when one names itself), loops for ever on a processing instruction
// followed by text inside an element, and slows to minutes on an element with tens of
// thousands of attributes. So a text is scanned first, with the parser's own lexical
// rules, and refused unless it is the plain XML our files hold: tags with quoted
// attributes, text with the predefined and numeric character references, comments,
// CDATA, and processing instructions before the first element. The scan stops where
// the parser does, at the end of that element. Only valid UTF-8 is scanned: the
// character pointer steps over as many bytes as a lead byte announces, unchecked.
constexpr int maxAttributesPerElement = 1024;

// A cursor that moves only forward over the text. A skip function that returns false leaves the
// cursor where it stopped, so one object serves one scan.
class PlainXmlScan
{
public:
    // Keeps a pointer into the text, not a copy, so the string must outlive the scan.
    explicit PlainXmlScan (const juce::String& text)
        : p (text.getCharPointer()), valid (isValidUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())))
    {
    }

    // True when the first element is complete, within the limits and nested at most maxDepth.
    bool accepts (int maxDepth)
    {
        if (! valid)
            return false;

        // Number of elements open at the cursor; 0 means the first element hasn't begun.
        int depth = 0;

        for (;;)
        {
            // Inside an element white space is ordinary text and is stepped over below.
            if (depth == 0)
                p.incrementToEndOfWhitespace();

            const auto c = *p;

            // The text ended before the first element closed, or held no element at all.
            if (c == 0)
                return false;

            if (c == '&')
            {
                if (depth == 0 || ! skipReference())
                    return false;
                continue;
            }

            if (c != '<')
            {
                if (depth == 0)
                    return false;
                ++p;
                continue;
            }

            if (startsWith ("<!--"))
            {
                // Starting the search after the four opening characters keeps "<!-->" from closing
                // itself with its own dashes.
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (depth == 0 && startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else if (depth > 0 && startsWith ("<![CDATA["))
            {
                if (! skipPast (9, "]]>"))
                    return false;
            }
            else if (depth > 0 && p[1] == '/')
            {
                // Only the depth is tracked; the name in the end tag isn't compared with the one
                // that opened the element.
                if (! skipPast (0, ">"))
                    return false;
                if (--depth == 0)
                    return true;
            }
            else
            {
                // Everything else beginning with '<' lands here. A DTD, or a processing
                // instruction inside an element, is refused because '!' and '?' can't start a
                // name.
                bool hasChildren = false;
                if (! skipStartTag (hasChildren))
                    return false;
                if (! hasChildren && depth == 0)
                    return true;
                // Only a tag ending in ">" adds a level. With maxDepth 2, <a><b><c/></b></a>
                // passes, while <a><b><c></c></b></a> reaches depth 3 and is refused.
                if (hasChildren && ++depth > maxDepth)
                    return false;
            }
        }
    }

private:
    static bool isNameChar (juce::juce_wchar c) noexcept
    {
        if (c < 0x80)
            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        // The characters from 0x80 to 0x9f are refused whatever their class.
        return c >= 0xa0 && juce::CharacterFunctions::isLetterOrDigit (c);
    }

    bool startsWith (const char* s) const noexcept
    {
        return p.compareUpTo (juce::CharPointer_ASCII (s), (int) std::strlen (s)) == 0;
    }

    // Past the first `end` found after skipping `offset` ASCII characters; found and
    // stepped over as bytes, which valid UTF-8 keeps apart from any multi-byte sequence.
    bool skipPast (int offset, const char* end) noexcept
    {
        // The callers have already matched the characters that offset skips, so the search starts
        // within the text, and it ends at the terminating null.
        const auto* found = std::strstr (p.getAddress() + offset, end);
        if (found == nullptr)
            return false;
        p = juce::String::CharPointerType (found + std::strlen (end));
        return true;
    }

    bool skipName() noexcept
    {
        // A name needs at least one character; without this test an empty one would pass.
        if (! isNameChar (*p))
            return false;
        while (isNameChar (*p))
            ++p;
        return true;
    }

    // At '&': a predefined entity or a numeric reference the parser reads to its ';'.
    bool skipReference() noexcept
    {
        ++p;
        // The names include their semicolon, so "&amp" without one matches nothing here and is
        // then refused for lacking '#'. Case is ignored.
        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const int length = (int) std::strlen (name);
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p != '#')
            return false;
        ++p;

        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        int digits = 0;
        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'))
        {
            ++p;
            ++digits;
        }

        // Bounds the length of the number: "&#65;" has two digits and passes, a decimal reference
        // of 13 digits doesn't, even if they are all zeros. The test for no digits applies to the
        // decimal form only.
        if (*p != ';' || digits > (hex ? 8 : 12) || (! hex && digits == 0))
            return false;
        ++p;
        return true;
    }

    // At '<': name, quoted attributes, then "/>" or ">".
    bool skipStartTag (bool& hasChildren) noexcept
    {
        // The caller must pass hasChildren as false, since it is only ever set to true here, for a
        // tag ending in ">", even when nothing follows inside the element.
        ++p;
        if (! skipName())
            return false;

        // Counts the attributes already read. The tests for the tag's end come before the limit,
        // so an element with exactly 1024 attributes passes and the 1025th is refused.
        for (int attributes = 0;; ++attributes)
        {
            p.incrementToEndOfWhitespace();

            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                hasChildren = true;
                return true;
            }

            if (attributes >= maxAttributesPerElement || ! skipName())
                return false;

            p.incrementToEndOfWhitespace();
            if (*p != '=')
                return false;
            ++p;
            p.incrementToEndOfWhitespace();

            // The value ends at the same kind of quote that opened it, so the other kind may stand
            // inside, as in "it's".
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            ++p;

            while (*p != quote)
            {
                // Must come before any step forward: moving past the terminating null would leave
                // the string.
                if (*p == 0)
                    return false;
                if (*p == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
            ++p;
        }
    }

    juce::String::CharPointerType p;
    const bool valid;
};
} // namespace

juce::File getMakerBaseFolder()
{
    // On Linux JUCE maps the shared documents folder to /opt; the user's own follows XDG.
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // An empty path or the root counts as no answer. The folder returned need not exist yet;
    // ensureFolderExists creates it along with the maker folder.
    if (documents.getFullPathName().isNotEmpty() && documents != juce::File ("/"))
        return documents;

    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home.getFullPathName().isNotEmpty() && home != juce::File ("/"))
        return home.getChildFile ("Documents");

    // Last resort when neither the documents folder nor the home folder is usable.
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Documents");
}

CorvelSettings::CorvelSettings (const juce::String& product, const juce::String& maker)
    : productName (withoutSpaces (product)), makerName (withoutSpaces (maker))
{
}

CorvelSettings::~CorvelSettings() = default;

juce::File CorvelSettings::ensureFolderExists (juce::File folder)
{
    // Follows a chain one link at a time, so a link to a link to a folder takes two hops. A link
    // whose target is missing stops the loop, and so does the hop limit.
    for (int hop = 0; hop < maxLinkHops && folder.isSymbolicLink() && folder.exists(); ++hop)
        folder = folder.getLinkedTarget();

    if (folder.getFullPathName().isEmpty() || ! folder.exists())
        (void) folder.createDirectory();

    // Returned even if creation failed, so a caller notices only when it uses the folder.
    return folder;
}

juce::File CorvelSettings::getMakerFolderPath() const
{
    return ensureFolderExists (juce::File (getMakerBaseFolder().getFullPathName() + "/" + makerName));
}

// The path is appended as it stands and must begin with a slash. The maker folder is resolved
// first, so a link there is followed before the rest is added.
juce::File CorvelSettings::getSubFolder (const juce::String& relativePath) const
{
    return ensureFolderExists (juce::File (getMakerFolderPath().getFullPathName() + relativePath));
}

juce::File CorvelSettings::getRootFolder() const { return getMakerFolderPath(); }

juce::File CorvelSettings::getSettingsFolder() const { return getSubFolder ("/Settings"); }

juce::File CorvelSettings::getNewsFolder() const
{
    // Done in two steps so that a link at Temp is followed before News is looked up inside it.
    const auto temp = getSubFolder ("/Temp");
    return ensureFolderExists (juce::File (temp.getFullPathName() + "/News"));
}

// Resolved in one step: only the product's own folder is checked for being a link, and a missing
// Presets folder is created as its parent.
juce::File CorvelSettings::getPresetsFolder() const { return getSubFolder (presetsFolderText + productName); }

juce::String CorvelSettings::getProductSettingsFile() const
{
    // Asking for the path creates the folder if needed, but not the file.
    return getSettingsFolder().getFullPathName() + "/" + productName + ".vls";
}

juce::String CorvelSettings::getColourSchemeFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".vcs";
}

juce::String CorvelSettings::getMidiLearnFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".vml";
}

juce::String CorvelSettings::getNewsCacheFile() const
{
    return getNewsFolder().getFullPathName() + "/" + productName + ".vln";
}

juce::File CorvelSettings::getGlobalSettingsFile() const
{
    return juce::File (getSettingsFolder().getFullPathName() + "/" + globalFileName);
}

juce::XmlElement& CorvelSettings::loadDocument (std::unique_ptr<juce::XmlElement>& document, const juce::File& file,
                                                const juce::String& rootName)
{
    // A missing file is created empty; a folder of that name is left alone.
    if (! file.existsAsFile() && ! file.exists())
        (void) file.create();

    auto parsed = file.existsAsFile() ? parseXmlFileBounded (file) : nullptr;
    // An empty, oversized, refused or malformed file gives an empty element, so the getters return
    // their defaults. rootName is used only here; a parsed file keeps its own tag.
    if (parsed == nullptr)
        parsed = std::make_unique<juce::XmlElement> (rootName);

    // Destroys the previous element, so a reference from an earlier load must not be used after
    // this. Child elements and text are dropped by the copy.
    document = sortedXmlCopy (*parsed);
    return *document;
}

juce::XmlElement& CorvelSettings::loadGlobal()
{
    return loadDocument (globalDocument, getGlobalSettingsFile(), globalRootName);
}

juce::XmlElement& CorvelSettings::loadProduct()
{
    return loadDocument (productDocument, juce::File (getProductSettingsFile()), productName + "_GLOBAL_SETTINGS");
}

juce::XmlElement& CorvelSettings::globalDocumentLoaded()
{
    // Reads the file once; what another instance saves later is seen only after an explicit load.
    return globalDocument != nullptr ? *globalDocument : loadGlobal();
}

juce::XmlElement& CorvelSettings::productDocumentLoaded()
{
    return productDocument != nullptr ? *productDocument : loadProduct();
}

bool CorvelSettings::saveGlobal()
{
    // With nothing loaded yet, this loads the document first and writes it back.
    return writeXmlFileSafely (getGlobalSettingsFile(), globalDocumentLoaded());
}

bool CorvelSettings::saveProduct()
{
    return writeXmlFileSafely (juce::File (getProductSettingsFile()), productDocumentLoaded());
}

bool CorvelSettings::getGlobalBool (const juce::String& key, bool defaultValue)
{
    return globalDocumentLoaded().getBoolAttribute (key, defaultValue);
}

void CorvelSettings::setGlobalInt (const juce::String& key, int value)
{
    globalDocumentLoaded().setAttribute (key, value);
}

double CorvelSettings::getDouble (const juce::String& key, double defaultValue)
{
    const auto value = readCheckedDoubleAttribute (productDocumentLoaded(), key, defaultValue);
    return std::isfinite (value) ? value : defaultValue;
}

int CorvelSettings::getInt (const juce::String& key, int defaultValue)
{
    // The default covers a missing key only; text that doesn't begin with a number reads as 0.
    return productDocumentLoaded().getIntAttribute (key, defaultValue);
}

bool CorvelSettings::getBool (const juce::String& key)
{
    // JUCE takes a value starting with 1, t or y as true, so a flag stored as 1 or 0 through
    // setInt reads back correctly.
    return productDocumentLoaded().getBoolAttribute (key, false);
}

void CorvelSettings::setInt (const juce::String& key, int value)
{
    productDocumentLoaded().setAttribute (key, value);
}

void CorvelSettings::setDouble (const juce::String& key, double value)
{
    productDocumentLoaded().setAttribute (key, value);
}

std::unique_ptr<juce::XmlElement> CorvelSettings::sortedXmlCopy (const juce::XmlElement& element)
{
    std::vector<int> order;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        order.push_back (i);

    // Sorts indices, and stably, so repeated names stay in document order as the loop below needs:
    // b=1 a=2 b=3 becomes a=2 b=1.
    std::stable_sort (order.begin(), order.end(), [&element] (int a, int b)
    {
        return element.getAttributeName (a).compare (element.getAttributeName (b)) < 0;
    });

    auto copy = std::make_unique<juce::XmlElement> (element.getTagName());
    for (const int i : order)
    {
        const auto name = element.getAttributeName (i);
        // A repeated name keeps its first value, as the getters read it.
        if (! copy->hasAttribute (name))
            copy->setAttribute (name, element.getAttributeValue (i));
    }

    return copy;
}

bool CorvelSettings::writeDataFileSafely (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    // Removes its file when it goes out of scope, so each early return below leaves the target as
    // it was and no temporary behind.
    juce::TemporaryFile temporary (target);
    {
        // The inner scope closes the stream before the size is read and the file is moved; Windows
        // would refuse to move it while open.
        juce::FileOutputStream out (temporary.getFile());
        // With zero bytes nothing is written and data may be null; the result is an empty file.
        if (! out.openedOk() || (numBytes > 0 && ! out.write (data, numBytes)))
            return false;

        // Pushes out the buffered bytes, since a write error may show only now.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // A short write (a full disk) need not set an error on the stream; the size shows it.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (numBytes))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

bool CorvelSettings::writeTextFileSafely (const juce::File& target, const juce::String& text)
{
    // The pointer belongs to text, which lives through the call; the terminating null isn't
    // written.
    const auto utf8 = text.toRawUTF8();
    return writeDataFileSafely (target, utf8, std::strlen (utf8));
}

bool CorvelSettings::writeXmlFileSafely (const juce::File& target, const juce::XmlElement& element)
{
    return writeTextFileSafely (target, element.toString());
}

std::unique_ptr<juce::XmlElement> CorvelSettings::parseXmlTextBounded (const juce::String& text, int maxDepth)
{
    // The scan has to pass before JUCE's parser sees the text, because the parser has no such
    // limits of its own.
    if (text.isEmpty() || ! PlainXmlScan (text).accepts (maxDepth))
        return nullptr;

    juce::XmlDocument document (text);
    // False asks for the whole tree, not just the outer element.
    return document.getDocumentElement (false);
}

std::unique_ptr<juce::XmlElement> CorvelSettings::parseXmlFileBounded (const juce::File& file, juce::int64 maxBytes,
                                                                      int maxDepth)
{
    // The size is checked before loading, so a huge file never fills memory. A file of exactly
    // maxBytes is accepted.
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;

    return parseXmlTextBounded (file.loadFileAsString(), maxDepth);
}

} // namespace corvel
