/*
 * Checks frame animations by comparing widths: each picture has its own width, so the sprite's
 * content width, or that of a listed frame, tells which picture is meant. SetUp adds a sprite to
 * the fixture's running scene; a test then starts an action and steps time in frames of 1/30 s.
 * Tests that need files write them first, and TearDown removes them again. Log lines are caught by
 * a sink that writes to a local vector, so the sink has to be taken off before that vector goes
 * out of scope.
 */
#include "engine/action/Animation.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TickFixture.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

// A picture of w x 1 pixels, so a frame shows in the sprite's content width.
Texture* picture(int w) {
    return Texture::createWithSurface(SDL_CreateRGBSurfaceWithFormat(0, w, 1, 32, SDL_PIXELFORMAT_RGBA32), "");
}

class Animations : public enginetest::TickFixture {
protected:
    void SetUp() override {
        TickFixture::SetUp();
        sprite = Sprite::create();
        scene->addChild(sprite);
    }
    void TearDown() override {
        // dir stays empty in a test that writes no files, and then there is nothing to remove.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    /// Writes frame pictures prefix0.png .. prefix(n-1).png, frame i i + 1 pixels wide.
    std::string writeFrames(int n) {
        // The name of the running test is part of the directory, so two tests never mix their
        // pictures.
        dir = std::filesystem::temp_directory_path() /
              ("frames-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
        for (int i = 0; i < n; ++i) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, i + 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
            IMG_SavePNG(s, (dir / ("walk" + std::to_string(i) + ".png")).c_str());
            SDL_FreeSurface(s);
        }
        // Only the common start of the paths: the number and ".png" are added to it, giving
        // walk0.png, walk1.png and so on.
        return (dir / "walk").string();
    }
    float shownWidth() const { return sprite->getContentSize().width; }

    Sprite* sprite = nullptr;
    std::filesystem::path dir;
};

TEST_F(Animations, EachFrameShowsFromItsTime) {
    Animation* anim = Animation::create({{picture(1), Rect(0, 0, 1, 1)},
                                         {picture(2), Rect(0, 0, 2, 1)},
                                         {picture(3), Rect(0, 0, 3, 1)}},
                                        0.1f);
    ASSERT_NE(anim, nullptr);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.3f);
    sprite->runAction(Animate::create(anim));
    // Frame i from i * 0.1 s: frame 1 on the third frame of 1/30 s, frame 2 on the sixth.
    const float widths[] = {1, 1, 2, 2, 2, 3, 3, 3, 3, 3};
    // The check comes after the tick, so widths[i] belongs to the time (i + 1) / 30 s: widths[2]
    // is 2 because three ticks make 0.1 s.
    for (int i = 0; i < 10; ++i) {
        tick();
        EXPECT_EQ(shownWidth(), widths[i]) << "tick " << i + 1;
    }
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);  // ended at 0.3 s, keeps the last frame
}

TEST_F(Animations, NumberedFilesInOrderAndReversed) {
    const std::string prefix = writeFrames(3);
    struct Row {
        bool reverse;
        std::vector<float> widths;
    };
    for (const Row& r : {Row{false, {1, 2, 3}}, Row{true, {3, 2, 1}}}) {
        Animation* anim = Animation::createWithNumberedFiles(prefix, 3, 0.1f, r.reverse);
        ASSERT_EQ(anim->getFrames().size(), 3u);
        std::vector<float> widths;
        for (const SpriteFrame& f : anim->getFrames()) widths.push_back(f.rect.size.width);
        EXPECT_EQ(widths, r.widths) << "reverse " << r.reverse;
        // The path proves which file came first: reversed, frame 0 is walk2.png.
        EXPECT_EQ(anim->getFrames()[0].texture->getPath(), prefix + (r.reverse ? "2" : "0") + ".png");
    }
}

TEST_F(Animations, MissingPicturesAreLeftOutWithALine) {
    // Two files are written but three are asked for below, so walk2.png is the one that is
    // missing.
    const std::string prefix = writeFrames(2);
    std::vector<std::string> lines;
    setLogSink([&](const LogRecord& rec) { lines.push_back(rec.line); }, true);
    Animation* anim = Animation::createWithNumberedFiles(prefix, 3, 0.1f);
    setLogSink(nullptr);
    EXPECT_EQ(anim->getFrames().size(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("walk2.png"), std::string::npos);
}

TEST_F(Animations, RepeatedPracticallyForever) {
    Animation* anim = Animation::create({{picture(1), Rect(0, 0, 1, 1)}, {picture(2), Rect(0, 0, 2, 1)}}, 0.1f);
    // As unsigned, -1 is the largest value: with 32 bits 4294967295 runs, about 27 years at 0.2 s
    // each.
    sprite->runAction(Repeat::create(Animate::create(anim), static_cast<unsigned>(-1)));
    tick(3);
    EXPECT_EQ(shownWidth(), 2);
    tick(3);  // 0.2 s: the second run starts on frame 0
    EXPECT_EQ(shownWidth(), 1);
    // 600 frames are 20 s, exactly 100 runs of 6 frames, so the sprite is at the start of a run
    // and shows frame 0 again.
    tick(600);
    EXPECT_EQ(shownWidth(), 1);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
}

TEST_F(Animations, OnANodeThatIsNoSprite) {
    Animation* anim = Animation::create({{picture(4), Rect(0, 0, 4, 1)}}, 0.1f);
    std::vector<std::string> lines;
    setLogSink([&](const LogRecord& rec) { lines.push_back(rec.line); }, true);
    node->setName("plain");
    node->runAction(Animate::create(anim));
    tick(5);
    // One line for five ticks: the action reports once and ends instead of complaining in each
    // frame.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("plain"), std::string::npos);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Creating from null adds the second line, so the sink has to stay on until after this call.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    setLogSink(nullptr);
    EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
