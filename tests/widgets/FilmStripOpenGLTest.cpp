// labels: gui
// A fader's film strip is taller than a GPU texture may be (Mesa's software driver
// allows 16384 pixels and draws nothing of a taller image). With OpenGL on, the
// knob must still draw its frame: the test draws through the OpenGL renderer
// inside a real context under the test display.
#include "WidgetTestSupport.h"
#include "widgets/CorvelKnob.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>

using namespace corvel;
using namespace tavo::test;

#if defined(__SANITIZE_ADDRESS__)
// Mesa's driver is loaded and unloaded again inside this process and leaves
// allocations behind in the module it unloaded, which the leak checker can
// neither name nor suppress. Leak checking is off for this one program; the
// address checks stay on.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif

namespace
{
struct FrameProbe : juce::OpenGLRenderer
{
    void newOpenGLContextCreated() override {}
    void openGLContextClosing() override {}

    void renderOpenGL() override
    {
        if (maxTextureSize.load() == 0)
        {
            GLint size = 0;
            juce::gl::glGetIntegerv (juce::gl::GL_MAX_TEXTURE_SIZE, &size);
            maxTextureSize.store (size > 0 ? size : -1);
            return;
        }
        if (knob.load() == nullptr || probed.load())
            return;

        auto& k = *knob.load();
        const auto w = k.getFrameWidth(), h = k.getFrameHeight();
        juce::Image viaKnob (juce::OpenGLImageType().create (juce::Image::ARGB, w, h, true));
        {
            juce::Graphics g (viaKnob);
            k.drawKnob (g, { 0, 0, w, h }, 1.0f);
        }
        knobPixel = viaKnob.getPixelAt (w / 2, h / 2);

        probed.store (true);
    }

    std::atomic<int> maxTextureSize { 0 };
    std::atomic<CorvelKnob*> knob { nullptr };
    std::atomic<bool> probed { false };
    juce::Colour knobPixel;
};
} // namespace

using FilmStripOpenGL = GuiTest;

TEST_F (FilmStripOpenGL, AStripTallerThanTheTextureLimitDrawsItsFrame)
{
    juce::Component window;
    window.setSize (100, 100);
    window.addToDesktop (0);
    window.setVisible (true);

    FrameProbe probe;
    juce::OpenGLContext context;
    context.setRenderer (&probe);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (true);
    context.attachTo (window);

    if (! runMessageLoopUntil ([&] { return probe.maxTextureSize.load() != 0; }, 10000) || probe.maxTextureSize.load() < 0)
    {
        context.detach();
        GTEST_SKIP() << "no OpenGL context on this display";
    }

    constexpr int frames = 129;
    const auto frameHeight = probe.maxTextureSize.load() / (frames - 1) + 1;
    const auto strip = makeFilmStrip (frames, 16, frameHeight);
    ASSERT_GT (strip.getHeight(), probe.maxTextureSize.load());

    CorvelKnob fader;
    fader.setValueDisplayMode (CorvelKnob::NoDisplayNoEdit, nullptr);
    fader.setup (nullptr, strip, frames, 0, 0, juce::Slider::LinearVertical);
    fader.setKnobValue (1.0, juce::dontSendNotification);
    ASSERT_EQ (fader.getFrameIndex(), frames - 1);
    probe.knob.store (&fader);

    const auto probed = runMessageLoopUntil ([&] { return probe.probed.load(); }, 10000);
    context.detach();
    ASSERT_TRUE (probed);

    const auto expected = frameColour (frames - 1);
    EXPECT_TRUE (std::abs (probe.knobPixel.getRed() - expected.getRed()) <= 2
                 && std::abs (probe.knobPixel.getGreen() - expected.getGreen()) <= 2 && probe.knobPixel.getAlpha() == 255)
        << "drawn " << describeColour (probe.knobPixel) << ", frame colour " << describeColour (expected);
}
