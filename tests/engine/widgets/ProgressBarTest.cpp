/*
 * Checks how a progress bar clamps its percent, steps up to 100 and crops its picture. The drawing
 * test hands the bar a recording renderer and inspects the recorded call, so no pixels are
 * compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/SceneFixture.h"
#include "engine/scene/ProgressBar.h"

using namespace engine;

namespace {

using ProgressBarTest = enginetest::SceneFixture;

TEST_F(ProgressBarTest, EverySetIsClampedToZeroToHundred) {
    struct Case {
        float set;
        float read;
    };
    // NAN has to read back as 0: comparisons with it are false, so a plain range check could let
    // it through.
    const Case cases[] = {{-5, 0}, {0, 0}, {42.5f, 42.5f}, {100, 100}, {100.5f, 100}, {1e9f, 100},
                          {-INFINITY, 0}, {INFINITY, 100}, {NAN, 0}};
    ProgressBar* bar = ProgressBar::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        bar->setPercent(c.set);
        EXPECT_EQ(bar->getPercent(), c.read);
    }
}

TEST_F(ProgressBarTest, SteppingByOneAndAHalfLandsOnExactlyHundred) {
    struct Case {
        float start;
        int steps;  // steps until the read-back equals 100
    };
    // From 0, 66 steps give 99 and the 67th gives 100.5, clamped to 100. Multiples of 1.5 this
    // small are exact in a float, so comparing with 100 is exact too.
    for (Case c : {Case{0, 67}, Case{98, 2}, Case{99.5f, 1}}) {
        SCOPED_TRACE(c.start);
        ProgressBar* bar = ProgressBar::create("loading_bar.png", c.start);
        int steps = 0;
        // The limit of 1000 ends the loop if 100 is never reached.
        while (bar->getPercent() != 100 && steps < 1000) {
            bar->setPercent(bar->getPercent() + 1.5f);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(ProgressBarTest, DrawsTheLeftPartOfItsPicture) {
    ProgressBar* bar = ProgressBar::create("loading_bar.png", 25);
    ASSERT_NE(bar->getTexture(), nullptr);
    Size full = bar->getContentSize();
    EXPECT_EQ(full, Size(400, 24));
    enginetest::RecordingRenderer r;
    r.beginFrame();
    bar->draw(r, Affine::identity(), 255);
    ASSERT_EQ(r.calls.size(), 1u);
    // 25 percent of the 400 wide picture is 100, for the source and the drawn size alike, so the
    // picture is cropped and not shrunk.
    EXPECT_EQ(r.calls[0].src, Rect(0, 0, 100, 24));
    EXPECT_EQ(r.calls[0].size, Size(100, 24));

    bar->setPercent(0);
    r.beginFrame();
    bar->draw(r, Affine::identity(), 255);
    EXPECT_TRUE(r.calls.empty());
}

}  // namespace
