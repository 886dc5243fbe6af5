// The simulated banner: it loads after its delay, shows on the update after
// "ShowBanner", and answers the three queries the game's banner routine makes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/InProcessJavaSide.h"
#include "hosts/desktop/SimulatedBanner.h"

namespace {

using Answer = desktop::SimulatedBanner::Answer;

// Joins the banner to an in-process Java side as the tests use it: a call made on java reaches the
// banner through the observer, and the banner's state is read back by querying java.
class BannerTest : public ::testing::Test {
protected:
    BannerTest() : banner(java, 3.0, 100) {
        java.setObserver([this](const engine::InProcessJavaSide::Call& c) { banner.onCall(c); });
    }
    // A method that cannot be found also gives false, so only a true result proves that the query
    // was answered.
    bool queryBool(const char* method) {
        engine::MethodInfo info;
        return java.getStaticMethodInfo(info, "ads/Activity", method, "()Z") && java.callStaticBool(info);
    }
    // The -1 keeps a missing method apart from the height of 0 that is expected before the banner
    // has loaded.
    int height() {
        engine::MethodInfo info;
        return java.getStaticMethodInfo(info, "ads/Activity", "GetBannerHeight", "()I") ? java.callStaticInt(info)
                                                                                         : -1;
    }
    void show() {
        engine::MethodInfo info;
        ASSERT_TRUE(java.getStaticMethodInfo(info, "ads/Activity", "ShowBanner", "()V"));
        java.callStaticVoid(info);
    }

    // java is declared before banner because members are built in that order and the banner's
    // constructor is given java.
    engine::InProcessJavaSide java;
    desktop::SimulatedBanner banner;
};

}  // namespace

TEST_F(BannerTest, LoadsAfterItsDelayAndShowsOnTheUpdateAfterTheRequest) {
    const struct {
        double time;
        bool callShow;  // before the update
        // The answers update() must return, in this order. The middle value is true for the
        // boolean queries and false for the height, whose number comes last.
        std::vector<Answer> changed;
        bool loaded, visible;
        int height;
    } steps[] = {
        {0.0, false, {}, false, false, 0},
        {2.99, false, {}, false, false, 0},
        {3.0, false, {{"GetBannerHeight", false, 100}, {"BannerLoadStatus", true, 1}}, true, false, 100},
        {3.1, false, {}, true, false, 100},
        {3.2, true, {{"BannerVisibility", true, 1}}, true, true, 100},
        {9.0, true, {}, true, true, 100},
    };
    // The steps share one banner, so each builds on those before it and their times must not go
    // back. At 3.0 the load is due exactly at the delay. At 9.0 the banner is already visible, so
    // asking again must change nothing.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.time);
        if (s.callShow) {
            show();
            if (!banner.isVisible()) {
                EXPECT_FALSE(queryBool("BannerVisibility")) << "not inside the call's frame";
            }
        }
        // The queries below come after the update, since that is what makes a request or a
        // finished load visible to them.
        EXPECT_EQ(banner.update(s.time), s.changed);
        EXPECT_EQ(queryBool("BannerLoadStatus"), s.loaded);
        EXPECT_EQ(queryBool("BannerVisibility"), s.visible);
        EXPECT_EQ(height(), s.height);
    }
}

TEST_F(BannerTest, ARequestBeforeTheLoadIsKept) {
    show();
    EXPECT_TRUE(banner.update(1.0).empty());
    EXPECT_TRUE(banner.isRequested());
    std::vector<Answer> all = {{"GetBannerHeight", false, 100}, {"BannerLoadStatus", true, 1},
                               {"BannerVisibility", true, 1}};
    // The load and the kept request are both settled in this one update, with the height and load
    // status reported ahead of the visibility.
    EXPECT_EQ(banner.update(3.5), all);
}
