/*
 * Plays keyframe tracks on a node tree. A play or goto passes through startRange, which sets the
 * frame range and picks the tracks to drive; bind resolves each track's node name against the
 * target, and step advances the frame and has applyFrame write the values. active_ holds track
 * indexes that are also used on bound_, so bound_ must keep one entry per track in file order. A
 * range may be chosen before there is a target: startWithTarget then binds and shows it.
 */
#include "engine/timeline/Timeline.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutData.h"
#include "engine/timeline/LayoutLoader.h"

namespace engine {
namespace {
// getFileName returns a reference, so the name for a timeline without data must outlive the call.
const std::string kNoFile;
// Frames are accumulated from float dt; this much short of a frame still counts as reached.
constexpr double kFrameEpsilon = 1e-4;
}  // namespace

struct Timeline::Bound {
    // Points into the tracks of data_, which the timeline shares ownership of.
    const Track* track;
    RefPtr<Node> node;
    int lastKey = -1;  // picture tracks: the key shown last
};

// Constructor and destructor are defined here, after Bound is complete, because bound_ is a vector
// of it.
Timeline::Timeline() = default;
Timeline::~Timeline() = default;

Timeline* Timeline::create(std::shared_ptr<const LayoutData> data) { return makeAutoreleased<Timeline>(std::move(data)); }

bool Timeline::init(std::shared_ptr<const LayoutData> data) {
    data_ = std::move(data);
    end_ = getDuration();
    return true;
}

int Timeline::getDuration() const { return data_ ? data_->duration : 0; }
float Timeline::getFps() const { return data_ ? data_->fps : 60.0f; }
const std::string& Timeline::getFileName() const { return data_ ? data_->file : kNoFile; }

bool Timeline::hasAnimation(const std::string& name) const {
    return data_ && data_->animations.count(name) != 0;
}

// The epsilon hides rounding in the summed steps: 1.99995 is reported as frame 2, not 1.
int Timeline::getCurrentFrame() const { return int(std::floor(frame_ + kFrameEpsilon)); }

void Timeline::bind() {
    bound_.clear();
    Node* root = getTarget();
    if (!root || !data_) return;
    std::map<std::string, Node*> found;
    for (const Track& t : data_->tracks) {
        auto it = found.find(t.node);
        // Names not found are cached as null too, so several tracks of one missing node search the
        // tree once. Their entries are still added, to keep the indexes aligned.
        if (it == found.end())
            it = found.emplace(t.node, root->getName() == t.node ? root : root->findDescendant(t.node)).first;
        bound_.push_back({&t, it->second, -1});
    }
}

void Timeline::startRange(int start, int end, bool loop, bool allTracks) {
    start_ = start;
    end_ = end;
    loop_ = loop;
    allTracks_ = allTracks;
    frame_ = start;
    playing_ = true;
    started_ = true;
    active_.clear();
    if (data_) {
        for (size_t i = 0; i < data_->tracks.size(); ++i) {
            const auto& keys = data_->tracks[i].keys;
            // A track counts only if a key lies inside the range: for [10, 20], keys at 0 and 30
            // alone leave the property untouched, although a value between them could be computed.
            bool inRange = allTracks || std::any_of(keys.begin(), keys.end(), [&](const Keyframe& k) {
                               return k.frame >= start && k.frame <= end;
                           });
            if (inRange) active_.push_back(i);
        }
    }
    if (getTarget()) {
        // Binding again finds nodes added since the last play and resets lastKey, so the picture
        // is set afresh.
        bind();
        applyFrame(frame_);
    }
}

void Timeline::play(const std::string& name, bool loop) {
    // Without data the iterator is a value-initialized placeholder; the test of data_ comes first
    // so that it is never compared.
    auto it = data_ ? data_->animations.find(name) : decltype(data_->animations.end())();
    if (!data_ || it == data_->animations.end()) {
        logf(LogPriority::Error, "engine", "layout '%s': no animation '%s'", getFileName().c_str(), name.c_str());
        recordLayoutMiss(getFileName(), name);
        return;
    }
    current_ = name;
    startRange(it->second.start, it->second.end, loop, false);
}

void Timeline::gotoFrameAndPause(int frame) {
    current_.clear();
    // This also applies frame 0 when there is a target, so the requested frame has to be applied
    // again below.
    startRange(0, getDuration(), false, true);
    playing_ = false;
    frame_ = std::clamp(frame, 0, getDuration());
    if (getTarget()) applyFrame(frame_);
}

void Timeline::gotoFrameAndPlay(int frame, bool loop) {
    current_.clear();
    startRange(0, getDuration(), loop, true);
    frame_ = std::clamp(frame, 0, getDuration());
    if (getTarget()) applyFrame(frame_);
}

void Timeline::pause() {
    // A play that ended has already cleared playing_, so pausing after it stores false and resume
    // does not restart it.
    resumable_ = playing_;
    playing_ = false;
}

void Timeline::resume() {
    if (resumable_) playing_ = true;
    resumable_ = false;
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bind();
    // A play asked for before the timeline ran shows its frame now.
    if (started_) applyFrame(frame_);
}

void Timeline::stop() {
    // Lets go of the nodes but keeps the frame and range, so running the timeline again shows the
    // frame it had reached.
    bound_.clear();
    Action::stop();
}

void Timeline::step(float dt) {
    if (!playing_ || !getTarget()) return;
    frame_ += double(dt) * getFps();
    bool reachedEnd = frame_ >= end_ - kFrameEpsilon;
    if (!reachedEnd) {
        applyFrame(frame_);
        return;
    }
    if (!loop_) {
        // Snapping to the end drops the overshoot, so the last frame's values are exact however
        // long the step was.
        frame_ = end_;
        playing_ = false;
        applyFrame(frame_);
    } else {
        // For a range 10 to 20, frame 21.5 wraps to 11.5. Frame 19.99995 already counts as the
        // end; adding the epsilon before fmod carries it past the length, and the slightly
        // negative remainder becomes 0, giving frame 10.
        double len = end_ - start_;
        if (len <= 0) {
            frame_ = start_;
        } else {
            // Wrap: the last frame and the first are the same moment of a loop.
            double x = std::fmod(frame_ - start_ + kFrameEpsilon, len) - kFrameEpsilon;
            frame_ = start_ + std::max(0.0, x);
        }
        applyFrame(frame_);
    }
    if (lastFrame_) {
        // The call-back may replace itself or play again; keep it alive while it runs.
        auto cb = lastFrame_;
        cb();
    }
}

void Timeline::applyFrame(double frame) {
    for (size_t index : active_) {
        // After stop the bindings are gone while active_ remains, so the index is checked.
        if (index >= bound_.size()) continue;
        Bound& b = bound_[index];
        Node* n = b.node.get();
        if (!n) continue;
        const auto& keys = b.track->keys;
        // The segment holding `frame`: keys[k] <= frame < keys[k + 1], clamped to the ends.
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].frame <= frame + kFrameEpsilon) ++k;
        const Keyframe& a = keys[k];
        float v0 = a.v[0], v1 = a.v[1];
        // Before the first key or after the last, that key's value is held. Otherwise keys of 0 at
        // frame 10 and 100 at frame 20 give 50 at frame 15. The next key lies beyond the current
        // frame, so the divisor is above zero even when keys share a frame.
        if (k + 1 < keys.size() && frame > a.frame) {
            const Keyframe& z = keys[k + 1];
            float t = float((frame - a.frame) / double(z.frame - a.frame));
            v0 = a.v[0] + (z.v[0] - a.v[0]) * t;
            v1 = a.v[1] + (z.v[1] - a.v[1]) * t;
        }
        switch (b.track->property) {
            case TrackProperty::Position: n->setPosition(v0, v1); break;
            case TrackProperty::Scale: n->setScale(v0, v1); break;
            case TrackProperty::Rotation: n->setRotation(v0); break;
            case TrackProperty::Opacity: n->setOpacity(uint8_t(std::clamp(std::lround(v0), 0L, 255L))); break;
            case TrackProperty::Visible: n->setVisible(a.v[0] != 0); break;
            case TrackProperty::Picture:
                // The texture is set only when the key changes, not on each step. A node that is
                // not a sprite is skipped.
                if (b.lastKey != int(k)) {
                    b.lastKey = int(k);
                    if (auto* s = dynamic_cast<Sprite*>(n)) s->setTexture(a.picture);
                }
                break;
        }
    }
}

}  // namespace engine
