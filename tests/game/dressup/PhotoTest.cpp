/*
 * Takes photos in a dress-up scene and checks the full round: capture hides the buttons and closes
 * the gate, the photo shows, and closing or saving it brings back the buttons of the selected
 * animal. Saved pictures are checked on disk, in the photos folder below the world's writable
 * path. Failures are brought about on purpose, in the capture and in the write, to see that no
 * photo is kept or announced and that the scene can still be used. Most steps depend on the gate,
 * so taps on the photo frame come after it has opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/base/Context.h"
#include "engine/render/Image.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Menu.h"
#include "support/FileSizeLimit.h"
#include "tests/game/dressup/DressUpFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

// The same photo frame in every dress-up scene of areas 2 to 4.
class PhotoTest : public DressUpTest, public ::testing::WithParamInterface<int> {
protected:
    // The area number is the test's parameter. It is compared with the scene's own table entry, so
    // a wrong row in the scene table fails here and not in some later check.
    void SetUp() override {
        DressUpTest::SetUp();
        world.start(sceneRow(SceneKind::DressUp, GetParam()).create());
        scene = world.advanceUntilLayer<DressUpScene>();
        world.tick();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->area().area, GetParam());
    }
    std::string album() const { return world.writablePath() + "photos/"; }
    std::vector<std::string> albumFiles() const {
        std::vector<std::string> out;
        // The folder may not exist yet, and iterating over a missing one would throw, so that case
        // counts as an empty album. Every entry is listed, hidden and temporary ones included,
        // which lets the tests notice leftovers of a save. Sorting is needed because the iteration
        // order is not specified.
        if (fs::is_directory(album()))
            for (const auto& e : fs::directory_iterator(album())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    /// Taps the capture button and waits until the photo shows and the gate opens.
    void takePhoto() {
        tapNode(scene->captureButton());
        // The gate opens about 3.5 s after a capture, so 5 s is a limit that is reached only when
        // it stays shut.
        world.tickUntil([&] { return gateOpen(); }, 5);
    }
    // Answers true only if all three are visible, so a false result alone does not tell that every
    // one is hidden.
    bool frameButtonsShown() const {
        return scene->homeButton()->isVisible() && scene->captureButton()->isVisible() &&
               scene->getSoundMenu()->isVisible();
    }
    std::vector<int> shownButtons() const {
        std::vector<int> out;
        for (int i = 0; i < 12; ++i)
            if (scene->categoryButton(i)->isVisible()) out.push_back(i);
        return out;
    }
    engine::Timeline* photo() const { return scene->photoFrame().timeline; }
};

TEST_P(PhotoTest, CaptureShowsThePhotoAndHidesTheButtonsUntilItIsDismissed) {
    // Another animal than the first, with its grid open, so that the capture has a grid to close
    // and the return of the buttons shows that the selection was kept.
    choose(2);
    tapNode(scene->categoryButton(5));
    size_t from = mark();
    tapNode(scene->captureButton());
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"sounds/camera.mp3", "sounds/completion.mp3"}));
    EXPECT_FALSE(scene->grid()->isVisible());
    EXPECT_TRUE(shownButtons().empty());
    EXPECT_FALSE(frameButtonsShown());
    EXPECT_TRUE(scene->isPhotoShown());
    EXPECT_EQ(photo()->getCurrentAnimation(), "snap");
    EXPECT_TRUE(fs::exists(world.writablePath() + "GalleryImageName.png"));
    // Brackets the opening of the gate: still closed at 3.3 s and open by 3.6 s.
    world.advance(3.3);
    EXPECT_FALSE(gateOpen());
    world.advance(0.3);
    EXPECT_TRUE(gateOpen());

    // While the photo shows, the hidden buttons take no taps.
    Vec2 home = at(scene->homeButton()), capture = at(scene->captureButton()), button = at(scene->categoryButton(5));
    for (Vec2 place : {home, capture, button}) world.tap(place);
    world.advance(0.6);
    EXPECT_EQ(world.layer<DressUpScene>(), scene);
    EXPECT_FALSE(scene->grid()->isVisible());
    EXPECT_EQ(photo()->getCurrentAnimation(), "snap");

    // Close: only the llama's buttons come back, the grid stays closed.
    from = mark();
    tapNode(scene->closeButton());
    EXPECT_EQ(photo()->getCurrentAnimation(), "snapOut");
    EXPECT_FALSE(scene->isPhotoShown());
    EXPECT_TRUE(frameButtonsShown());
    EXPECT_EQ(shownButtons(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_FALSE(scene->grid()->isVisible());
    EXPECT_TRUE(effectsSince(from).empty());
    // The cross dims to grey and back in 0.4 s.
    double tapped = world.director.getTime();
    auto colour = [&] { return scene->closeButton()->getColor(); };
    // Grey has to be awaited first: the cross is white before the tap takes effect, so waiting for
    // white alone could succeed at once.
    EXPECT_TRUE(world.tickUntil([&] { return colour() == engine::Color3B{190, 190, 190}; }, 0.5));
    EXPECT_TRUE(world.tickUntil([&] { return colour() == engine::Color3B{255, 255, 255}; }, 0.5));
    EXPECT_NEAR(world.director.getTime() - tapped, 0.4, 0.1);
    EXPECT_TRUE(albumFiles().empty()) << "closing keeps nothing";
}

TEST_P(PhotoTest, SaveKeepsEachPhotoAsANewReadablePicture) {
    // The second round shows that a save adds a file and does not replace the first one. The count
    // after round n must be n.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        takePhoto();
        size_t from = mark();
        tapNode(scene->saveButton());
        EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"sounds/save.mp3"}));
        EXPECT_EQ(photo()->getCurrentAnimation(), "snapOut");
        EXPECT_TRUE(frameButtonsShown());
        EXPECT_EQ(shownButtons(), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(albumFiles().size(), size_t(n));
        engine::Image kept;
        // The file is decoded again, which a truncated picture would not survive, and must have
        // the full size of 960 by 640.
        ASSERT_TRUE(engine::loadImage(scene->lastSavedPhoto(), kept));
        EXPECT_EQ(kept.width, 960);
        EXPECT_EQ(kept.height, 640);
        world.advance(1.0);
    }
    EXPECT_EQ(albumFiles(), (std::vector<std::string>{"photo_1.png", "photo_2.png"}));
}

TEST_P(PhotoTest, ASaveThatCannotBeWrittenPlaysNoSoundAndSaysSo) {
    // A plain file now has the name the album folder needs, so no picture can be written below it.
    std::ofstream(world.writablePath() + "photos") << "not a folder";
    takePhoto();
    // Cleared after the capture, so that a message found below was logged by the save itself.
    world.clearLog();
    size_t from = mark();
    tapNode(scene->saveButton());
    EXPECT_TRUE(effectsSince(from).empty());
    EXPECT_EQ(scene->lastSavedPhoto(), "");
    bool said = false;
    // The message must have at least Error priority; the same words at a lower level do not count.
    for (const engine::LogRecord& r : world.logRecords())
        said = said || (r.priority >= engine::LogPriority::Error && r.line.find("photo not saved") != std::string::npos);
    EXPECT_TRUE(said);
    EXPECT_EQ(photo()->getCurrentAnimation(), "snapOut");
    EXPECT_TRUE(frameButtonsShown());
}

// A save cut short half-way (the file size limit) keeps no part of the photo
// under a final name; the next save, after what a killed save left in the
// album, takes the first name and removes the leftover.
TEST_P(PhotoTest, ASaveCutShortKeepsNoPartialPhotoAndTheNextTakesTheFirstName) {
    takePhoto();
    size_t from = mark();
    {
        // The limit lasts only for this block, so the tap on save runs into it after 4096 bytes
        // and later writes do not.
        FileSizeLimit limit(4096);
        tapNode(scene->saveButton());
    }
    EXPECT_TRUE(effectsSince(from).empty()) << "no save sound for a photo not kept";
    EXPECT_EQ(scene->lastSavedPhoto(), "");
    EXPECT_TRUE(albumFiles().empty());
    world.advance(1.0);

    // Plants the kind of file an interrupted save leaves behind. An ofstream creates no folders,
    // so the album has to be there already.
    std::ofstream(album() + ".photo.png.part-k1ll3d") << "the first bytes of a photo";
    takePhoto();
    from = mark();
    tapNode(scene->saveButton());
    EXPECT_EQ(effectsSince(from), (std::vector<std::string>{"sounds/save.mp3"}));
    EXPECT_EQ(scene->lastSavedPhoto(), album() + "photo_1.png");
    // The exact list proves two things: the failed save used up no number, and the planted file is
    // gone.
    EXPECT_EQ(albumFiles(), (std::vector<std::string>{"photo_1.png"}));
}

TEST_P(PhotoTest, AFailedCaptureShowsNoPhotoAndBringsTheButtonsBack) {
    // Set before the tap, as it applies to the next capture. The frame run after the tap lets the
    // failure take effect.
    world.context.service<engine::ScreenCapture>().setFailNext(true);
    Vec2 save = at(scene->saveButton());
    tapNode(scene->captureButton());
    world.tick();
    EXPECT_FALSE(gateOpen());
    EXPECT_NE(photo()->getCurrentAnimation(), "snap");
    // The buttons are back at once; taps wait for the gate.
    EXPECT_TRUE(frameButtonsShown());
    EXPECT_EQ(shownButtons(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(scene->isPhotoShown());
    // After a failure the gate opens within about a quarter of a second and not after the 3.5 s of
    // a shown photo.
    world.advance(0.25);
    EXPECT_TRUE(gateOpen());
    size_t from = mark();
    world.tap(save);
    EXPECT_TRUE(effectsSince(from).empty()) << "no photo, no save";
    EXPECT_TRUE(albumFiles().empty());
}

TEST_P(PhotoTest, AChoiceWhileThePhotoShowsKeepsTheCategoryButtonsHiddenUntilItIsDismissed) {
    takePhoto();
    // The gate is open while the photo shows, so an animal can still be chosen. The choice must
    // not bring its buttons out early; they appear when the photo is closed, and then for animal
    // 3, not for the one in the picture.
    choose(3);
    EXPECT_EQ(scene->selectedAnimal(), 3);
    EXPECT_TRUE(shownButtons().empty());
    world.tap(at(scene->categoryButton(9)));
    EXPECT_FALSE(scene->grid()->isVisible()) << "a hidden category button took a tap";
    EXPECT_TRUE(scene->isPhotoShown());

    tapNode(scene->closeButton());
    EXPECT_EQ(shownButtons(), (std::vector<int>{8, 9, 10, 11}));
    tapNode(scene->categoryButton(9));
    EXPECT_TRUE(scene->grid()->isVisible());
}

TEST_P(PhotoTest, TheFrameButtonsDoNothingBeforeAPhotoIsTaken) {
    size_t from = mark();
    world.tap(at(scene->saveButton()));
    world.tap(at(scene->closeButton()));
    EXPECT_TRUE(effectsSince(from).empty());
    // An empty name means that the photo's timeline has not played anything, so neither tap set
    // off the leaving animation.
    EXPECT_EQ(photo()->getCurrentAnimation(), "");
    EXPECT_TRUE(albumFiles().empty());
}

// Runs every test above once for each of the areas 2, 3 and 4. Area 1 has nine categories and not
// twelve, so the button lists here would not fit it.
INSTANTIATE_TEST_SUITE_P(Areas, PhotoTest, ::testing::Values(2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "area" + std::to_string(info.param); });

}  // namespace
