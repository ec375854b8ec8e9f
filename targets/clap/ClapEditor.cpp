/*
 * Shows a JUCE editor inside a window that the host owns, and fills the table of C functions
 * through which the host drives it. A ClapEditor lives from the table's create to its destroy,
 * held by ClapPlugin; calls that need it find it through editorOf and answer false while there is
 * none. The editor sits in a holder component that becomes the child of the host's X11 window.
 * Sizes travel both ways, from the host through adjust_size and set_size and from the editor
 * through request_resize, with resizingFromHost keeping the two from answering each other.
 */
#include "targets/clap/ClapEditor.h"

#include "targets/clap/ClapEventLoop.h"
#include "targets/clap/ClapPlugin.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace tavo::clap
{

namespace
{
bool isX11Embedded (const char* api, bool isFloating)
{
    return api != nullptr && std::strcmp (api, clapabi::windowApiX11) == 0 && ! isFloating;
}
} // namespace

// The processor may have no editor to give; then nothing is attached and create throws the object
// away. Otherwise the holder takes the editor's own size, which is what the host reads through
// get_size before it offers a window.
ClapEditor::ClapEditor (ClapPlugin& o) : owner (o)
{
    editor.reset (owner.getProcessor().createEditorIfNeeded());
    if (editor == nullptr)
        return;
    holder.setOpaque (true);
    holder.addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    holder.setSize (editor->getWidth(), editor->getHeight());
    editor->addComponentListener (this);
    HostFdBridge::instance().attach (owner);
}

ClapEditor::~ClapEditor()
{
    // Undoes the constructor, so it runs only where the constructor got past its null check:
    // attach and detach stay paired. The listener goes first, so that no change during the
    // teardown calls back into this half-closed object.
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        holder.removeFromDesktop();
        holder.removeChildComponent (editor.get());
        editor.reset();
        HostFdBridge::instance().detach (owner);
    }
    // Messages the closed editor left (repaints, its timers' last calls) run now.
    dispatchJuceEvents();
}

// Needs an editor, like the methods below; the table guarantees that by discarding an invalid
// object in create and testing editorOf for null.
juce::Rectangle<int> ClapEditor::size() const
{
    return { editor->getWidth(), editor->getHeight() };
}

bool ClapEditor::canResize() const
{
    return editor->isResizable();
}

void ClapEditor::resizeHints (clapabi::GuiResizeHints& hints) const
{
    hints = {};
    hints.can_resize_horizontally = hints.can_resize_vertically = canResize();
    const auto* constrainer = editor->getConstrainer();
    const double ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    if (ratio > 0.0 && std::isfinite (ratio))
    {
        // The ratio as a small fraction: 1200 x 625 becomes 48 : 25.
        constexpr int denominator = 10000;
        // 1200 x 625 is 1.92, so 19200 over 10000; their common divisor 400 leaves 48 and 25. A
        // ratio too small for this scale rounds to 0 and is reported as not preserved.
        const auto numerator = static_cast<int> (std::lround (ratio * denominator));
        const int divisor = std::gcd (numerator, denominator);
        hints.preserve_aspect_ratio = numerator > 0;
        hints.aspect_ratio_width = static_cast<uint32_t> (numerator / std::max (1, divisor));
        hints.aspect_ratio_height = static_cast<uint32_t> (denominator / std::max (1, divisor));
    }
}

juce::Rectangle<int> ClapEditor::adjust (int width, int height) const
{
    int w = std::max (1, width), h = std::max (1, height);
    const auto* constrainer = editor->getConstrainer();
    if (constrainer == nullptr)
        return { w, h };
    w = juce::jlimit (constrainer->getMinimumWidth(), std::max (constrainer->getMinimumWidth(), constrainer->getMaximumWidth()), w);
    h = juce::jlimit (constrainer->getMinimumHeight(), std::max (constrainer->getMinimumHeight(), constrainer->getMaximumHeight()), h);
    const double ratio = constrainer->getFixedAspectRatio();
    if (ratio > 0.0 && std::isfinite (ratio))
    {
        // The largest size of that ratio inside the box. Repeated, so that a size this
        // returns is returned unchanged: hosts ask again with what they were given.
        for (int round = 0; round < 4; ++round)
        {
            // Fits by width first, then by height if that is too tall. With ratio 1.92, 1000 x 400
            // gives a height of 521, so it becomes 768 x 400; the second round computes 768 / 1.92
            // = 400, sees no change and stops.
            int fitW = w, fitH = static_cast<int> (std::lround (w / ratio));
            if (fitH > h)
            {
                fitH = h;
                fitW = static_cast<int> (std::lround (h * ratio));
            }
            if (fitW == w && fitH == h)
                break;
            w = std::max (1, fitW);
            h = std::max (1, fitH);
        }
    }
    return { w, h };
}

bool ClapEditor::setSize (int width, int height)
{
    const auto wanted = juce::Rectangle<int> (0, 0, width, height);
    if (! canResize())
        return wanted == size().withPosition (0, 0);
    const auto bounds = adjust (width, height);
    // editor->setSize calls componentMovedOrResized before it returns. The flag is true for that
    // time, so the host's own resize isn't sent back to it as a new request; the setter restores
    // it on leaving the scope.
    const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
    editor->setSize (bounds.getWidth(), bounds.getHeight());
    return true;
}

bool ClapEditor::setParent (unsigned long window)
{
    if (window == 0)
        return false;
    // Hidden until the host calls show. The window number is passed as a pointer because JUCE
    // takes native handles that way, and 0 was refused above since a null parent would make a free
    // desktop window.
    holder.setVisible (false);
    holder.addToDesktop (0, reinterpret_cast<void*> (static_cast<uintptr_t> (window)));
    return holder.isOnDesktop();
}

void ClapEditor::setVisible (bool shown)
{
    holder.setVisible (shown);
    if (shown)
        if (auto* peer = holder.getPeer())
            peer->updateBounds();
}

void ClapEditor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized)
        return;
    holder.setSize (editor->getWidth(), editor->getHeight());
    // The editor changed its own size (its scale menu): ask the host to follow.
    if (! resizingFromHost)
        if (const auto* gui = owner.getHostGui(); gui != nullptr && gui->request_resize != nullptr)
            gui->request_resize (owner.getHost(), static_cast<uint32_t> (editor->getWidth()),
                                 static_cast<uint32_t> (editor->getHeight()));
}

//==============================================================================
ClapEditor* ClapEditor::editorOf (const clapabi::Plugin* p)
{
    return ClapPlugin::from (p)->editor.get();
}

const clapabi::PluginGui* ClapEditor::table()
{
    // Built once and shared by all instances, so nothing in it may hold state; the instance comes
    // from p. Entries are matched by position: swapping two of the same signature, such as show
    // and hide, would still compile.
    static const clapabi::PluginGui gui {
        // is_api_supported
        [] (const clapabi::Plugin* p, const char* api, bool isFloating)
        { return isX11Embedded (api, isFloating) && ClapPlugin::from (p)->getProcessor().hasEditor(); },
        // get_preferred_api
        [] (const clapabi::Plugin*, const char** api, bool* isFloating)
        {
            if (api == nullptr || isFloating == nullptr)
                return false;
            *api = clapabi::windowApiX11;
            *isFloating = false;
            return true;
        },
        // create
        [] (const clapabi::Plugin* p, const char* api, bool isFloating)
        {
            auto* plugin = ClapPlugin::from (p);
            if (! isX11Embedded (api, isFloating) || plugin->editor != nullptr || ! plugin->getProcessor().hasEditor())
                return false;
            plugin->editor = std::make_unique<ClapEditor> (*plugin);
            if (! plugin->editor->isValid())
            {
                plugin->editor.reset();
                return false;
            }
            return true;
        },
        // destroy
        [] (const clapabi::Plugin* p) { ClapPlugin::from (p)->editor.reset(); },
        // set_scale: JUCE takes the display's scale from the X server itself.
        [] (const clapabi::Plugin*, double) { return false; },
        // get_size
        [] (const clapabi::Plugin* p, uint32_t* width, uint32_t* height)
        {
            auto* e = editorOf (p);
            if (e == nullptr || width == nullptr || height == nullptr)
                return false;
            *width = static_cast<uint32_t> (e->size().getWidth());
            *height = static_cast<uint32_t> (e->size().getHeight());
            return true;
        },
        // can_resize
        [] (const clapabi::Plugin* p)
        {
            auto* e = editorOf (p);
            return e != nullptr && e->canResize();
        },
        // get_resize_hints
        [] (const clapabi::Plugin* p, clapabi::GuiResizeHints* hints)
        {
            auto* e = editorOf (p);
            if (e == nullptr || hints == nullptr)
                return false;
            e->resizeHints (*hints);
            return true;
        },
        // adjust_size
        [] (const clapabi::Plugin* p, uint32_t* width, uint32_t* height)
        {
            auto* e = editorOf (p);
            if (e == nullptr || width == nullptr || height == nullptr || ! e->canResize())
                return false;
            // Limits to 32768 before the cast to int, since a value such as 4294967295 would
            // otherwise turn negative. set_size refuses larger values instead of limiting them.
            const auto limit = [] (uint32_t v) { return static_cast<int> (std::min<uint32_t> (v, 1u << 15)); };
            const auto bounds = e->adjust (limit (*width), limit (*height));
            *width = static_cast<uint32_t> (bounds.getWidth());
            *height = static_cast<uint32_t> (bounds.getHeight());
            return true;
        },
        // set_size
        [] (const clapabi::Plugin* p, uint32_t width, uint32_t height)
        {
            auto* e = editorOf (p);
            return e != nullptr && width <= (1u << 15) && height <= (1u << 15)
                   && e->setSize (static_cast<int> (width), static_cast<int> (height));
        },
        // set_parent
        [] (const clapabi::Plugin* p, const clapabi::Window* window)
        {
            auto* e = editorOf (p);
            // api is compared before window->x11 is read, because it decides which member of the
            // union is set.
            return e != nullptr && window != nullptr && window->api != nullptr
                   && std::strcmp (window->api, clapabi::windowApiX11) == 0 && e->setParent (window->x11);
        },
        // set_transient: floating windows are not offered
        [] (const clapabi::Plugin*, const clapabi::Window*) { return false; },
        // suggest_title
        [] (const clapabi::Plugin*, const char*) {},
        // show
        [] (const clapabi::Plugin* p)
        {
            auto* e = editorOf (p);
            if (e == nullptr)
                return false;
            e->setVisible (true);
            return true;
        },
        // hide
        [] (const clapabi::Plugin* p)
        {
            auto* e = editorOf (p);
            if (e == nullptr)
                return false;
            e->setVisible (false);
            return true;
        },
    };
    return &gui;
}

} // namespace tavo::clap
