#pragma once

// The three symbols a notification row can show, picked by the notice's identifier:
// a download arrow into a tray for update notices, a round face for the program's
// own plain notices, a newspaper for anything else. Our own single-path SVGs in pure
// black, so a row can recolour them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvel
{

enum class NotificationIcon
{
    download,
    notice,
    newspaper
};

// Identifiers carrying this word get the face; the program's fixed rows use it.
inline constexpr const char* plainNoticeKeyword = "notice";

// Each test ignores case; the download keyword is the update notices' own word.
NotificationIcon notificationIconFor (const juce::String& identifier);

// The symbol in its view box's coordinates (512 x 512, 496 x 512, 576 x 512).
std::unique_ptr<juce::Drawable> createNotificationIcon (NotificationIcon icon);
juce::Rectangle<float> notificationIconViewBox (NotificationIcon icon);

} // namespace corvel
