/*
 * Drives the photo capture of a dress-up scene with touches, frame by frame, and compares the
 * picture file on disk, the texture shown on screen, the buttons and the touch gate. A capture
 * takes two frames: the frame that delivers the press is drawn, captured and written to the file,
 * and the next tick runs the completion, which shows the picture or, on failure, brings the
 * buttons back. A test that looks at the photo frame must therefore tick once more after a press,
 * while a tap already includes that second frame.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/SettingsKeys.h"
#include "engine/base/Context.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Menu.h"
#include "engine/timeline/LayoutLoader.h"
#include "game/frame/FrameFixture.h"
#include "game/frame/ProbeScene.h"

namespace {

using engine::Vec2;

constexpr Vec2 kCaptureButton{220, 560};  // where the dress-up scenes show it

/// The pixels of a texture, as an image.
engine::Image imageOf(engine::Texture* texture) {
    // An image with no pixels comes back when the texture is null, has no surface or can't be
    // converted.
    engine::Image out;
    if (!texture || !texture->getSurface()) return out;
    // The conversion makes a new surface that this function has to free. RGBA32 fixes the bytes in
    // the order R, G, B, A on any machine.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(texture->getSurface(), SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return out;
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    SDL_LockSurface(s);
    // Rows are copied one at a time because a surface's pitch may be longer than width * 4 bytes,
    // while the rows in rgba lie back to back.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

class CaptureFlowTest : public FrameTest {
protected:
    void SetUp() override { world.useRenderer(); }
    ProbeScene* startDressUp() {
        world.start(ProbeScene::createWith(*findSceneRow("GamePlaySceneDressUp3")));
        return world.layer<ProbeScene>();
    }
    // A store without the key counts as open.
    bool gateOpen() { return world.store.getBoolForKey(keys::touchState, true); }
    std::string captureFile() const { return world.writablePath() + "GalleryImageName.png"; }
    engine::ScreenCapture& capture() { return world.context.service<engine::ScreenCapture>(); }
    // False means that at least one of the three is hidden, not that all are.
    bool buttonsShown(ProbeScene* s) {
        return s->homeButton()->isVisible() && s->captureButton()->isVisible() && s->getSoundMenu()->isVisible();
    }
    /// Frames until the touch gate opens (at most 5 s).
    int framesUntilGateOpens() {
        // 150 frames of 1/30 s make the 5 s. A gate that is already open gives 0 without a tick,
        // and one that stays shut gives -1, which lies outside the time ranges the tests accept.
        for (int frames = 0; frames < 150; ++frames) {
            if (gateOpen()) return frames;
            world.tick();
        }
        return -1;
    }
};

TEST_F(CaptureFlowTest, CaptureShowsThePictureAndKeepsTouchesOutWhileItShows) {
    ProbeScene* s = startDressUp();
    world.audio.clearEvents();

    world.press(kCaptureButton);  // this frame's draw is captured
    EXPECT_TRUE(s->began.empty());
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(world.audio.playedFiles(), (std::vector<std::string>{"sounds/camera.mp3", "sounds/completion.mp3"}));
    EXPECT_FALSE(s->homeButton()->isVisible());
    EXPECT_FALSE(s->captureButton()->isVisible());
    EXPECT_FALSE(s->getSoundMenu()->isVisible());
    EXPECT_EQ(s->captureHides, 1);
    EXPECT_TRUE(std::filesystem::exists(captureFile()));
    EXPECT_EQ(s->photoFrame().timeline->getCurrentAnimation(), "");

    world.tick();  // the completion
    EXPECT_EQ(s->photoFrame().timeline->getCurrentAnimation(), "snap");
    engine::Image shown = imageOf(s->photoFrame().picture->getTexture());
    engine::Image file;
    ASSERT_TRUE(engine::loadImage(captureFile(), file));
    EXPECT_EQ(engine::countDifferentPixels(shown, file, 0), 0u);

    int frames = framesUntilGateOpens();
    // 3.5 s is 105 frames, counted from the completion's tick, and the tolerance of 1.5 frames
    // lets 104 to 106 pass.
    EXPECT_NEAR(frames * GameContext::kFrame, 3.5, 1.5 * GameContext::kFrame);
    // The photo frame's own buttons bring the frame buttons back, not the gate.
    EXPECT_FALSE(buttonsShown(s));
    EXPECT_EQ(s->captureShows, 0);
}

// A screen wider than pictures from outside may be still shows its own capture.
TEST_F(CaptureFlowTest, TheCaptureOfAScreenPastThePictureLimitIsShown) {
    world.useRenderer({4200, 60});
    ProbeScene* s = startDressUp();
    world.press(kCaptureShownPlace);
    world.tick();  // the completion
    engine::Texture* shown = s->photoFrame().picture->getTexture();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getPixelsWide(), 4200);
    EXPECT_EQ(shown->getPixelsHigh(), 60);
    EXPECT_EQ(shown->getPath(), captureFile());
}

TEST_F(CaptureFlowTest, SecondCaptureShowsTheSecondPicture) {
    ProbeScene* s = startDressUp();
    world.tap(kCaptureButton);
    framesUntilGateOpens();
    engine::Image first;
    // The first picture has to be read now, because the second capture writes to the same path.
    ASSERT_TRUE(engine::loadImage(captureFile(), first));

    // Something else on screen for the second picture.
    engine::findNode(s->layoutRoot(), "bg")->setVisible(false);
    s->restoreAfterCapture();
    world.tap(kCaptureButton);

    engine::Image second, shown = imageOf(s->photoFrame().picture->getTexture());
    ASSERT_TRUE(engine::loadImage(captureFile(), second));
    // A difference here shows that the file was rewritten; the match below shows that the scene
    // took the new pixels and not a texture kept from the first capture.
    EXPECT_GT(engine::countDifferentPixels(first, second, 0), 0u);
    EXPECT_EQ(engine::countDifferentPixels(shown, second, 0), 0u);
}

TEST_F(CaptureFlowTest, CaptureIsTakenUnsqueezedAndTheSqueezeComesBack) {
    world.java.setReturn("BannerLoadStatus", true);
    world.java.setReturn("BannerVisibility", true);
    world.java.setReturn("GetBannerHeight", 64);
    world.store.setBoolForKey(keys::scaleY, true);
    world.store.setIntegerForKey(keys::adData, 64);
    ProbeScene* s = startDressUp();
    // A banner of 64 on a height of 640 leaves 576, and 576 / 640 = 0.9.
    ASSERT_NEAR(s->getScaleY(), 0.9f, 1e-4);

    // The button where the squeezed layer shows it.
    world.press(s->convertToWorldSpace(kCaptureButton));
    EXPECT_EQ(s->getScaleX(), 1.0f);
    EXPECT_EQ(s->getScaleY(), 1.0f);
    // Unsqueezed, the design area fills the picture: no black band at the top.
    engine::Image file;
    ASSERT_TRUE(engine::loadImage(captureFile(), file));
    // Row 2 lies well inside the 64 rows that a squeezed layer would leave empty at the top.
    engine::Color4B top = file.at(480, 2);
    EXPECT_GT(top.r + top.g + top.b, 0);

    world.tick();
    EXPECT_NEAR(s->getScaleY(), 0.9f, 1e-4);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(CaptureFlowTest, FailedCaptureBringsTheButtonsBackAtOnceAndOpensTheGateSoonAfter) {
    ProbeScene* s = startDressUp();
    capture().setFailNext(true);
    world.press(kCaptureButton);
    EXPECT_FALSE(buttonsShown(s));
    world.tick();  // the completion: failed
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(s->photoFrame().timeline->getCurrentAnimation(), "");
    EXPECT_TRUE(buttonsShown(s));

    int frames = framesUntilGateOpens();
    // 0.2 s is 6 frames, so 5 to 7 pass.
    EXPECT_NEAR(frames * GameContext::kFrame, 0.2, 1.5 * GameContext::kFrame);
    EXPECT_EQ(s->captureShows, 1);

    // And the capture button takes taps again.
    world.tap(kCaptureButton);
    EXPECT_EQ(s->photoFrame().timeline->getCurrentAnimation(), "snap");
}

}  // namespace
