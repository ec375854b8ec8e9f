#include "notifications/NotificationIcons.h"

#include "notifications/PluginNotifications.h"

namespace corvel
{
namespace
{
struct IconArt
{
    float width, height;
    const char* pathData;
};

// Outer shapes with their holes in one path, filled even-odd.
IconArt artFor (NotificationIcon icon)
{
    switch (icon)
    {
        case NotificationIcon::download:
            // An open tray and an arrow pointing into it.
            return { 512.0f, 512.0f,
                     "M32 320H96V416H416V320H480V480H32Z"
                     "M216 32H296V216H392L256 376L120 216H216Z" };

        case NotificationIcon::notice:
            // A face: the disc with two eyes and a smile cut out.
            return { 496.0f, 512.0f,
                     "M248 24A232 232 0 1 0 248 488A232 232 0 1 0 248 24Z"
                     "M168 160A36 36 0 1 0 168 232A36 36 0 1 0 168 160Z"
                     "M328 160A36 36 0 1 0 328 232A36 36 0 1 0 328 160Z"
                     "M128 288H368A120 120 0 0 1 128 288Z" };

        case NotificationIcon::newspaper:
            break;
    }

    // A folded-back page beside the front page with its headline, columns and picture.
    return { 576.0f, 512.0f,
             "M16 144H64V448H16Z"
             "M80 64H560V448H80Z"
             "M128 112H512V176H128Z"
             "M128 224H288V256H128Z"
             "M128 288H288V320H128Z"
             "M128 352H288V384H128Z"
             "M320 224H512V384H320Z" };
}
} // namespace

NotificationIcon notificationIconFor (const juce::String& identifier)
{
    if (identifier.containsIgnoreCase (PluginNotifications::updateKeyword))
        return NotificationIcon::download;
    if (identifier.containsIgnoreCase (plainNoticeKeyword))
        return NotificationIcon::notice;
    return NotificationIcon::newspaper;
}

juce::Rectangle<float> notificationIconViewBox (NotificationIcon icon)
{
    const auto art = artFor (icon);
    return { art.width, art.height };
}

std::unique_ptr<juce::Drawable> createNotificationIcon (NotificationIcon icon)
{
    const auto art = artFor (icon);
    const juce::String svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 "
                             + juce::String (art.width) + " " + juce::String (art.height)
                             + "\"><path fill=\"#000000\" fill-rule=\"evenodd\" d=\""
                             + art.pathData + "\"/></svg>";
    const auto xml = juce::parseXML (svg);
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

} // namespace corvel
