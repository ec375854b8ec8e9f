// The shared GUI test support itself: the menu model and the pixel probes that the
// widget and editor tests build their tables on.
#include "GuiTestSupport.h"

using namespace tavo::test;

using GuiTestSupport = GuiTest;

TEST_F (GuiTestSupport, MenuModelListsEveryItemKind)
{
    juce::PopupMenu sub;
    sub.addItem (5, "Learning...", false);
    sub.addItem (6, "Stop Learning");

    juce::PopupMenu menu;
    menu.addSectionHeader ("Head");
    menu.addItem (1, "Lock", true, true);
    menu.addSeparator();
    menu.addSubMenu ("MIDI Learn", sub);
    // This item gets an action and no id, so its line in the description ends in {action} where
    // others show a number.
    juce::PopupMenu::Item withAction ("Act");
    withAction.setAction ([] {});
    menu.addItem (std::move (withAction));

    EXPECT_EQ (describeMenu (menu), "# Head\n"
                                    "Lock [1] ticked\n"
                                    "---\n"
                                    "MIDI Learn >\n"
                                    "  Learning... [5] disabled\n"
                                    "  Stop Learning [6]\n"
                                    "Act {action}\n");
    const auto model = modelOf (menu);
    // Header, separator and submenu each count as one entry: the submenu sits at index 3 and its
    // two items are not part of the five.
    ASSERT_EQ (model.size(), 5u);
    EXPECT_TRUE (model[4].hasAction);
    EXPECT_EQ (model[3].subMenu.size(), 2u);
}

TEST_F (GuiTestSupport, SnapshotProbesSeeWhatWasPainted)
{
    struct Square : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0xff336699));
            // Covers columns and rows 2 to 5, which is 4 x 4 = 16 pixels. The transparent area
            // probed below starts at 6, right after the last painted pixel.
            g.fillRect (2, 2, 4, 4);
        }
    } square;
    square.setSize (10, 10);

    const auto image = snapshot (square);
    EXPECT_TRUE (pixelIs (image, 3, 3, juce::Colour (0xff336699)));
    EXPECT_FALSE (pixelIs (image, 0, 0, juce::Colour (0xff336699)));
    // The image is 10 wide, so column 10 is the first one past its edge; the probe must answer
    // false there.
    EXPECT_FALSE (pixelIs (image, 10, 3, juce::Colour (0xff336699))) << "outside the image";
    EXPECT_EQ (countPixels (image, image.getBounds(), juce::Colour (0xff336699)), 16);
    EXPECT_TRUE (isTransparent (image, { 6, 6, 4, 4 }));

    const auto file = writePng (image, "gui-support-square");
    EXPECT_TRUE (file.existsAsFile());
}
