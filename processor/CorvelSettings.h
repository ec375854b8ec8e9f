#pragma once

// Where the maker's files live and how the two settings files (maker-wide, shared
// by all of the maker's products, and per-product) are read and written. Each
// owner keeps its own instance; instances meet only through the files, so every
// writer reloads, sets its keys and saves at once. Not thread-safe: one owner
// thread per instance.

#include <juce_core/juce_core.h>

#include <memory>

namespace corvel
{

inline constexpr const char* productDisplayName = "TAVO";
inline constexpr const char* makerDisplayName = "Velmora";

class CorvelSettings
{
public:
    // The names get their spaces removed; the defaults are this build's product and maker.
    explicit CorvelSettings (const juce::String& productName = productDisplayName,
                             const juce::String& makerName = makerDisplayName);
    ~CorvelSettings();

    // Folders, created when missing on every call (links followed).
    juce::File getRootFolder() const;
    juce::File getSettingsFolder() const;
    juce::File getNewsFolder() const;
    juce::File getPresetsFolder() const;

    // Full paths of the files in those folders.
    juce::String getProductSettingsFile() const;
    juce::String getColourSchemeFile() const;
    juce::String getMidiLearnFile() const;
    juce::String getNewsCacheFile() const;

    // Maker-wide document ("Velmora.vls").
    juce::XmlElement& loadGlobal();
    bool saveGlobal();  // true when the file was replaced
    bool getGlobalBool (const juce::String& key, bool defaultValue);
    void setGlobalInt (const juce::String& key, int value);

    // Per-product document (product name + ".vls").
    juce::XmlElement& loadProduct();
    bool saveProduct();  // true when the file was replaced
    double getDouble (const juce::String& key, double defaultValue);  // non-finite text gives the default
    int getInt (const juce::String& key, int defaultValue);
    bool getBool (const juce::String& key);
    void setInt (const juce::String& key, int value);
    void setDouble (const juce::String& key, double value);

    const juce::String& getProductName() const noexcept { return productName; }
    const juce::String& getMakerName() const noexcept { return makerName; }

    // A folder that is a symbolic link becomes its final target; then, when nothing is
    // there, it is created with its parents (a failure is ignored). A plain file is left alone.
    static juce::File ensureFolderExists (juce::File folder);

    // Same tag and attributes, attributes ordered by name (code points); no children, no text.
    static std::unique_ptr<juce::XmlElement> sortedXmlCopy (const juce::XmlElement& element);

    // Writes the bytes to a temporary file beside the target and replaces the target only
    // when every byte was written. False when anything failed (a folder at the target too).
    static bool writeDataFileSafely (const juce::File& target, const void* data, size_t numBytes);

    // The text as UTF-8, safely as above.
    static bool writeTextFileSafely (const juce::File& target, const juce::String& text);

    // The element in the default XML text form (declaration, UTF-8, CR LF, wrap 60), safely.
    static bool writeXmlFileSafely (const juce::File& target, const juce::XmlElement& element);

    // Parses a file we wrote; a file larger than maxBytes, nested deeper than maxDepth or
    // beyond the plain XML our files hold (a DTD, unknown entities, a thousand attributes
    // on one element) gives nullptr unparsed, as does anything that isn't XML.
    static std::unique_ptr<juce::XmlElement> parseXmlFileBounded (const juce::File& file,
                                                                 juce::int64 maxBytes = defaultMaxXmlBytes,
                                                                 int maxDepth = defaultMaxXmlDepth);
    static std::unique_ptr<juce::XmlElement> parseXmlTextBounded (const juce::String& text,
                                                                 int maxDepth = defaultMaxXmlDepth);

    static constexpr juce::int64 defaultMaxXmlBytes = 4 * 1024 * 1024;
    static constexpr int defaultMaxXmlDepth = 64;

private:
    juce::File getMakerFolderPath() const;
    juce::File getSubFolder (const juce::String& relativePath) const;
    juce::XmlElement& loadDocument (std::unique_ptr<juce::XmlElement>& document, const juce::File& file,
                                    const juce::String& rootName);
    juce::XmlElement& productDocumentLoaded();
    juce::XmlElement& globalDocumentLoaded();
    juce::File getGlobalSettingsFile() const;

    const juce::String productName;
    const juce::String makerName;
    std::unique_ptr<juce::XmlElement> productDocument;
    std::unique_ptr<juce::XmlElement> globalDocument;

    JUCE_DECLARE_NON_COPYABLE (CorvelSettings)
};

// The documents folder the maker folder lives in; a folder under the home folder
// when the system names none, never the file-system root.
juce::File getMakerBaseFolder();

} // namespace corvel
