#include "notifications/PluginNotifications.h"

#include <gtest/gtest.h>

using namespace corvel;

TEST (PluginNotifications, StartHonoursTheMakerWideSwitch)
{
    struct Case { const char* what; int switchValue; bool fetches; };
    for (const auto c : { Case { "switched off", 0, false }, Case { "switched on", 1, true } })
    {
        CorvelSettings settings;
        settings.loadGlobal();
        settings.setGlobalInt (PluginNotifications::switchKey(), c.switchValue);
        ASSERT_TRUE (settings.saveGlobal()) << c.what;
        const juce::File cache (settings.getNewsCacheFile());
        cache.deleteFile();

        PluginNotifications notifications ("TAVO");
        EXPECT_FALSE (notifications.isThreadRunning()) << "built, nothing started";
        notifications.start();
        EXPECT_EQ (cache.existsAsFile(), c.fetches) << c.what;
        EXPECT_EQ (notifications.getNumItems(), 0) << c.what;
        if (! c.fetches)
        {
            EXPECT_FALSE (notifications.isThreadRunning()) << c.what;
        }
    }
}
