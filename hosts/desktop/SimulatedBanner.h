#pragma once
// A banner ad as the phone's Java side would report it, on the in-process
// Java side: what lets the banner squeeze be seen in the window.
//
// The banner loads `loadAfter` seconds of run time after the launch; from
// then on "BannerLoadStatus" answers true and "GetBannerHeight" the height in
// screen pixels (before: false and 0). A call of "ShowBanner" asks for it;
// it shows at the first update after both the request and the load (an ad
// view appears on the next frame, never inside the call), and from then on
// "BannerVisibility" answers true. A request made before the load is kept.
// Nothing hides it again.
//
// The banner sets only the answers of those three methods; it never adds or
// removes methods. Engine thread only.
#include <string>
#include <vector>

#include "engine/platform/InProcessJavaSide.h"

namespace desktop {

class SimulatedBanner {
public:
    /// One answer that changed: what calls of `method` return from now on.
    struct Answer {
        std::string method;
        bool isBool = false;
        int value = 0;
        bool operator==(const Answer&) const = default;
    };

    /// Seconds after the launch at which the banner loads, and its height.
    static constexpr double kDefaultLoadAfter = 3.0;
    static constexpr int kDefaultHeight = 100;

    /// Sets the three answers of a banner that has not loaded on `java`
    /// (which must outlive the banner).
    explicit SimulatedBanner(engine::InProcessJavaSide& java, double loadAfter = kDefaultLoadAfter,
                             int height = kDefaultHeight);

    /// Hand every call the Java side sees here (its observer).
    void onCall(const engine::InProcessJavaSide::Call& call);
    /// Moves the banner on to `seconds` of run time; returns the answers that
    /// changed, in the order they changed.
    std::vector<Answer> update(double seconds);

    bool isLoaded() const { return loaded_; }
    bool isRequested() const { return requested_; }
    bool isVisible() const { return visible_; }
    int height() const { return height_; }

private:
    void answer(std::vector<Answer>& changed, const char* method, bool isBool, int value);

    engine::InProcessJavaSide& java_;
    double loadAfter_;
    int height_;
    bool loaded_ = false, requested_ = false, visible_ = false;
};

}  // namespace desktop
