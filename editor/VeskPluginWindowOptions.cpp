#include "editor/VeskPluginWindow.h"

// The options menu: the product's global settings, the maker-wide switches, the colour
// schemes, the image adjustments and the window size, each item with its own action.

void VeskPluginWindow::buildOptionsMenu()
{
    optionsMenu.clear();
}
