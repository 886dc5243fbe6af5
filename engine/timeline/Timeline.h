#pragma once
// Timeline: the keyframed animations of a layout file, run as an action.
//
// A timeline is made from a layout file (createTimeline) and run by a node
// (node->runAction(timeline)); it animates that node and its descendants found
// by name (breadth first, the first match), so a timeline of one file may run
// on the tree of another. Nodes a track names that the tree lacks are skipped.
// Several timelines may run on one node. The timeline never ends on its own:
// it runs until stopped (stopAllActions, stopAction, node cleanup).
//
// Time: the timeline advances fps * dt frames per step on the engine clock
// (60 fps unless the file says otherwise, so a tick of 1/30 s advances 2
// frames). Frames are kept as a fraction; getCurrentFrame() rounds down.
//
// What a play touches: while a range [start, end] plays, the timeline sets,
// every step, only the properties whose tracks have a keyframe inside that
// range (the value between keys is linear for position, scale, rotation and
// opacity; visibility and picture hold the last key's value). Properties of
// other tracks are left alone, so the game may move those nodes freely.
// gotoFrameAndPause / gotoFrameAndPlay work on the whole timeline and set every
// track.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/base/Ref.h"

namespace engine {

struct LayoutData;
class Node;

class Timeline : public Action {
public:
    /// A timeline over `data` (null: an empty timeline that has no animation).
    /// Autoreleased. Prefer createTimeline(file).
    static Timeline* create(std::shared_ptr<const LayoutData> data);
    bool init(std::shared_ptr<const LayoutData> data);
    ~Timeline() override;

    /// Plays the animation `name` from its first frame; `loop` wraps from its
    /// last frame to its first forever, otherwise it stops on its last frame
    /// (that frame's values are set exactly). Replaces whatever this timeline
    /// played; playing on a paused timeline plays. Before the timeline runs on
    /// a node, the play is kept and starts when it does. A name the file does
    /// not have changes nothing and logs one line naming the file and the
    /// animation (and records the miss in LayoutAudit).
    void play(const std::string& name, bool loop);
    /// Sets every track to `frame` (clamped to 0..getDuration()) and stops there.
    void gotoFrameAndPause(int frame);
    /// Plays from `frame` to the end of the whole timeline, wrapping to frame 0
    /// when `loop` (default true).
    void gotoFrameAndPlay(int frame, bool loop = true);
    /// Stops advancing; the current frame stays shown.
    void pause();
    /// Goes on from the current frame when something was playing (a play that
    /// had ended on its last frame stays ended).
    void resume();

    /// The frame shown now, rounded down.
    int getCurrentFrame() const;
    /// True while the timeline advances (a play in progress, not paused).
    bool isPlaying() const { return playing_; }
    /// True when a looped play is in progress (paused or not).
    bool isLooping() const { return loop_; }
    bool hasAnimation(const std::string& name) const;
    /// The animation last given to play() ("" after gotoFrame*, or before any play).
    const std::string& getCurrentAnimation() const { return current_; }
    /// The last frame of the whole timeline.
    int getDuration() const;
    float getFps() const;
    /// The layout file the timeline came from ("" when empty).
    const std::string& getFileName() const;

    /// Called when the playing range reaches its last frame: once, in the step
    /// that reaches it, for a play that is not looped (after the last frame's
    /// values are set); at every wrap for a looped one. Replaces the previous
    /// call-back; pass nullptr to remove it. It may call play() again.
    void setLastFrameCallback(std::function<void()> callback) { lastFrame_ = std::move(callback); }

    // Action
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

public:
    Timeline();

private:
    struct Bound;  // a track bound to a node of the target's tree
    void bind();
    void applyFrame(double frame);
    void startRange(int start, int end, bool loop, bool allTracks);

    std::shared_ptr<const LayoutData> data_;
    std::vector<Bound> bound_;
    std::string current_;
    double frame_ = 0;
    int start_ = 0, end_ = 0;
    bool playing_ = false;
    bool resumable_ = false;  // paused in the middle of a play
    bool started_ = false;    // a play or goto was asked for
    bool loop_ = false;
    bool allTracks_ = true;
    std::vector<size_t> active_;  // indexes of the tracks the current range sets
    std::function<void()> lastFrame_;
};

}  // namespace engine
