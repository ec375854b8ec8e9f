// The built TAVO.clap's editor embedded in a window of our own test host, as a
// CLAP host on X11 does it: the host's window and the plug-in's child window are
// read back from the X server through a connection of the test's own.
// labels: gui
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h> // after gtest: its macros (None, Bool) clash with gtest's names

#include <cstring>

using namespace clap_test;

namespace
{
// A snapshot of one read. The defaults are also what a failed query returns: no child, not mapped,
// 0 by 0.
struct ChildWindow
{
    int count = 0;           // children of the host's window
    bool mapped = false;     // of the first child
    int width = 0, height = 0;
};

// Xlib's default handler ends the process on a protocol error. With this one in place, a read of a
// window that has just gone returns 0 to its caller instead.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; } // the plug-in may destroy a window we are reading

ChildWindow readChild (Display* display, Window parent)
{
    XSync (display, False);
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;
    ChildWindow result;
    // On failure nothing was allocated, so leaving before the XFree below is fine.
    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return result;
    result.count = static_cast<int> (count);
    if (count > 0)
    {
        // XQueryTree lists children from the bottom of the stacking order up, so entry 0 is the
        // lowest one. Callers compare `count` with 1 to be sure it is also the only one.
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[0], &attributes) != 0)
        {
            // A mapped window below an unmapped ancestor is IsUnviewable, and that counts as
            // mapped here: the flag follows the child's own state, not whether it can be seen.
            result.mapped = attributes.map_state != IsUnmapped;
            result.width = attributes.width;
            result.height = attributes.height;
        }
    }
    if (children != nullptr)
        XFree (children);
    return result;
}

// Pumps the host's loop until the host's window shows what `wanted` accepts, or a few seconds pass.
template <typename Predicate>
ChildWindow pumpUntil (ClapTestHost& host, Display* display, Window parent, Predicate wanted)
{
    // The last snapshot is returned on a timeout too, so callers repeat their expectations on it
    // and a failure prints the values that were really there.
    ChildWindow child;
    // 150 rounds of 20 ms make about 3 seconds. Each round pumps before it reads, so even a
    // condition that already holds gets one pass of the host's loop.
    for (int i = 0; i < 150; ++i)
    {
        host.pump (std::chrono::milliseconds (20));
        child = readChild (display, parent);
        if (wanted (child))
            break;
    }
    return child;
}
} // namespace

TEST (ClapGui, EmbedsTheEditorInTheHostsX11Window)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no X display";
    // The handler belongs to the process, not to one connection, so it is set before the plug-in
    // is loaded.
    XSetErrorHandler (ignoreXErrors);

    ClapLibrary library (TAVO_CLAP_PATH);
    ASSERT_TRUE (library.initialised()) << library.error;
    ClapTestHost host (library);
    const auto* p = host.plugin();
    ASSERT_NE (p, nullptr);
    const auto* gui = host.extension<clapabi::PluginGui> (clapabi::ids::gui);
    ASSERT_NE (gui, nullptr);

    EXPECT_TRUE (gui->is_api_supported (p, "x11", false));
    EXPECT_FALSE (gui->is_api_supported (p, "x11", true)) << "floating is not offered";
    EXPECT_FALSE (gui->is_api_supported (p, "wayland", true));
    const char* api = nullptr;
    // Starts as the opposite of the expected answer, so the check below passes only if the plug-in
    // wrote to it.
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (p, &api, &floating));
    EXPECT_STREQ (api, "x11");
    EXPECT_FALSE (floating);
    EXPECT_FALSE (gui->create (p, "x11", true));

    // Taken once, before the first editor opens. Each cycle is compared with this same state, so
    // something left behind by one cycle can't become the baseline of the next.
    const auto timersBefore = host.timers;
    const auto fdsBefore = host.fds;
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        ASSERT_TRUE (gui->create (p, "x11", false));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE (gui->get_size (p, &width, &height));
        ASSERT_GT (width, 0u);
        ASSERT_GT (height, 0u);

        // The window is 300 larger each way than the editor, so a child that merely fills its
        // parent does not pass the size checks.
        const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width + 300, height + 300, 0, 0, 0);
        XMapWindow (display, parent);
        // The plug-in uses this window through another connection. Without the round trip the
        // server might not have created it yet when set_parent names it.
        XSync (display, False);
        clapabi::Window window {};
        window.api = "x11";
        window.x11 = parent;
        ASSERT_TRUE (gui->set_parent (p, &window));
        ASSERT_TRUE (gui->show (p));

        // Captures `width` and `height` by reference, so after the resize below the same predicate
        // expects the new size.
        const auto shown = [&] (const ChildWindow& c)
        { return c.count == 1 && c.mapped && c.width == static_cast<int> (width) && c.height == static_cast<int> (height); };
        ChildWindow child = pumpUntil (host, display, parent, shown);
        EXPECT_EQ (child.count, 1);
        EXPECT_TRUE (child.mapped);
        EXPECT_EQ (child.width, static_cast<int> (width));
        EXPECT_EQ (child.height, static_cast<int> (height));

        // Resizing and hiding are tried in the first cycle only; the other 19 just open and close
        // the editor.
        if (cycle == 0)
        {
            EXPECT_GT (host.fds.size(), fdsBefore.size()) << "JUCE's descriptors are watched while the editor is open";

            uint32_t wantedWidth = width + 120, wantedHeight = height + 60;
            if (gui->can_resize (p))
            {
                clapabi::GuiResizeHints hints {};
                ASSERT_TRUE (gui->get_resize_hints (p, &hints));
                ASSERT_TRUE (gui->adjust_size (p, &wantedWidth, &wantedHeight));
                uint32_t again = wantedWidth, againHeight = wantedHeight;
                ASSERT_TRUE (gui->adjust_size (p, &again, &againHeight));
                EXPECT_EQ (again, wantedWidth) << "an adjusted size is within the constraints";
                EXPECT_EQ (againHeight, wantedHeight);
                if (hints.preserve_aspect_ratio)
                {
                    // Sizes are whole pixels, so the ratio can't be met exactly: 800 by 500 gives
                    // 1.6, 800 by 501 gives 1.597, which is within the 0.02.
                    EXPECT_NEAR (static_cast<double> (wantedWidth) / wantedHeight,
                                 static_cast<double> (hints.aspect_ratio_width) / hints.aspect_ratio_height, 0.02);
                }
                ASSERT_TRUE (gui->set_size (p, wantedWidth, wantedHeight));
                child = pumpUntil (host, display, parent, [&] (const ChildWindow& c)
                                   { return c.width == static_cast<int> (wantedWidth) && c.height == static_cast<int> (wantedHeight); });
                EXPECT_EQ (child.width, static_cast<int> (wantedWidth));
                EXPECT_EQ (child.height, static_cast<int> (wantedHeight));
                uint32_t w = 0, h = 0;
                ASSERT_TRUE (gui->get_size (p, &w, &h));
                EXPECT_EQ (w, wantedWidth);
                EXPECT_EQ (h, wantedHeight);
                EXPECT_TRUE (host.resizeRequests.empty()) << "a size the host set is not asked back";
                // `shown` reads these two, and the show after hide must find the resized editor,
                // not the original size.
                width = w;
                height = h;
            }
            else
            {
                // The refusal leaves `width` and `height` valid for the `shown` check after hide.
                EXPECT_FALSE (gui->set_size (p, wantedWidth, wantedHeight));
            }

            ASSERT_TRUE (gui->hide (p));
            child = pumpUntil (host, display, parent, [] (const ChildWindow& c) { return ! c.mapped; });
            EXPECT_FALSE (child.mapped) << "hide unmaps";
            ASSERT_TRUE (gui->show (p));
            child = pumpUntil (host, display, parent, shown);
            EXPECT_TRUE (child.mapped);
        }

        gui->destroy (p);
        child = pumpUntil (host, display, parent, [] (const ChildWindow& c) { return c.count == 0; });
        EXPECT_EQ (child.count, 0) << "destroy removes the editor's window";
        EXPECT_EQ (host.fds, fdsBefore) << "destroy unregisters every descriptor";
        EXPECT_EQ (host.timers, timersBefore) << "and every timer the editor registered";
        // Comes after the child count was checked, because destroying a window takes its children
        // with it and would hide an editor window left behind.
        XDestroyWindow (display, parent);
        XSync (display, False);
    }
    EXPECT_TRUE (host.wrongThreadCalls.empty()) << (host.wrongThreadCalls.empty() ? "" : host.wrongThreadCalls.front());
    XCloseDisplay (display);
}
