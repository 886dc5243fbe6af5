/*
 * Plays a banner's progress by changing the canned answers on the Java side. onCall only notes the
 * request; update, given the run time, turns load and request into new answers, which it also
 * returns.
 */
#include "hosts/desktop/SimulatedBanner.h"

namespace desktop {

SimulatedBanner::SimulatedBanner(engine::InProcessJavaSide& java, double loadAfter, int height)
    : java_(java), loadAfter_(loadAfter), height_(height) {
    java_.setReturn("BannerLoadStatus", false);
    java_.setReturn("BannerVisibility", false);
    java_.setReturn("GetBannerHeight", 0);
}

void SimulatedBanner::onCall(const engine::InProcessJavaSide::Call& call) {
    if (call.method == "ShowBanner") requested_ = true;
}

void SimulatedBanner::answer(std::vector<Answer>& changed, const char* method, bool isBool, int value) {
    if (isBool)
        java_.setReturn(method, value != 0);
    else
        java_.setReturn(method, value);
    changed.push_back({method, isBool, value});
}

std::vector<SimulatedBanner::Answer> SimulatedBanner::update(double seconds) {
    std::vector<Answer> changed;
    // The tolerance lets a time summed from frame steps, such as ninety of 1/30 s, count as 3
    // seconds when rounding leaves it just short.
    if (!loaded_ && seconds >= loadAfter_ - 1e-9) {
        loaded_ = true;
        answer(changed, "GetBannerHeight", false, height_);
        answer(changed, "BannerLoadStatus", true, 1);
    }
    if (loaded_ && requested_ && !visible_) {
        visible_ = true;
        answer(changed, "BannerVisibility", true, 1);
    }
    return changed;
}

}  // namespace desktop
