// The capture flow of the scene frame: the capture button's branch and the
// capture's completion.
#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "screens/SceneFrame.h"

namespace {

constexpr float kPhotoShownSeconds = 3.5f;
constexpr float kFailedCaptureSeconds = 0.2f;

}  // namespace

void SceneFrame::captureScreen() {
    disableSceneTouch();
    playEffect("sounds/camera.mp3", false);
    playEffect("sounds/completion.mp3", false);
    homeButton()->setVisible(false);
    captureButton()->setVisible(false);
    hideSoundBtn();
    setCaptureHidden(true);
    // The picture shows the whole design area, without the banner squeeze.
    setScale(1, 1);
    // The new picture is read from the file, not from an earlier texture of it.
    engine::Context::current()->service<engine::TextureCache>().removeAllTextures();
    // The layer is kept alive until the completion has run.
    engine::RefPtr<SceneFrame> self = this;
    engine::Context::current()->service<engine::ScreenCapture>().captureScreen(
        [self](bool ok, const std::string& path) { self->onScreenShot(ok, path); }, kCaptureFile);
}

void SceneFrame::onScreenShot(bool succeeded, const std::string&) {
    setSceneScale(this);
    if (succeeded) {
        auto open = engine::CallFunc::create([this] { enableSceneTouch(); });
        runAction(engine::Sequence::create({engine::DelayTime::create(kPhotoShownSeconds), open}));
        std::string file = engine::FileUtils::getInstance()->getWritablePath() + kCaptureFile;
        // Read back within the screen's size: a large screen's capture is
        // larger than pictures from outside may be.
        photo_.snap(engine::Context::current()->service<engine::ScreenCapture>().loadCapture(file));
        return;
    }
    // A failed capture shows no photo frame, so nothing else would bring back
    // the buttons it hid: they come back at once; the gate opens shortly after.
    restoreAfterCapture();
    auto open = engine::CallFunc::create([this] { enableSceneTouch(); });
    runAction(engine::Sequence::create({engine::DelayTime::create(kFailedCaptureSeconds), open}));
}

void SceneFrame::restoreAfterCapture() {
    homeButton()->setVisible(true);
    captureButton()->setVisible(true);
    showSoundBtn();
    setCaptureHidden(false);
}
