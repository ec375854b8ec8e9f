#include "editor/VeskProcessorUi.h"

#include "editor/SharedData.h"
#include "editor/VeskEditor.h"
#include "notifications/PluginNotifications.h"
#include "processor/CorvelSettings.h"
#include "widgets/CorvelLookAndFeel.h"

namespace corvel
{
namespace
{
constexpr juce::uint32 comboBoxTextColour = 0xffffac5c;

class VeskProcessorUi final : public ProcessorUi
{
public:
    VeskProcessorUi()
        : notifications (productDisplayName),
          sharedData (getSharedDataHolder().getOrCreate())
    {
        lookAndFeel.setColour (juce::ComboBox::textColourId, juce::Colour (comboBoxTextColour));
    }

    CorvelLookAndFeel& getLookAndFeel() noexcept override { return lookAndFeel; }
    PluginNotifications& getNotifications() noexcept override { return notifications; }
    const std::shared_ptr<SharedData>& getSharedData() const noexcept override { return sharedData; }

    void applyBrightnessContrast (float brightness, float contrast) override
    {
        sharedData->applyBrightnessContrast (brightness, contrast, nullptr);
    }

    void start() override { notifications.start(); }

    juce::AudioProcessorEditor* createEditor (VeskProcessor& processor) override { return new VeskEditor (processor); }

private:
    // Destroyed in reverse: the images, the look-and-feel, then the notices (whose
    // thread the destructor stops).
    PluginNotifications notifications;
    CorvelLookAndFeel lookAndFeel;
    std::shared_ptr<SharedData> sharedData;
};
} // namespace

std::unique_ptr<ProcessorUi> makeVeskProcessorUi()
{
    return std::make_unique<VeskProcessorUi>();
}

} // namespace corvel
