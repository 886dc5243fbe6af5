#pragma once
// A scene on the frame with a row chosen by the test, that records what the
// frame calls and what it had done by then.
#include <string>
#include <vector>

#include "screens/SceneFrame.h"

class ProbeScene : public SceneClass<ProbeScene> {
public:
    /// The row the next ProbeScene is made with.
    static inline const SceneRow* nextRow = nullptr;
    static engine::Scene* createWith(const SceneRow& row) {
        nextRow = &row;
        return createScene();
    }

    /// Hook calls in order, each with a note of the frame's state then.
    std::vector<std::string> calls;
    /// What touchBeganOwn answers.
    bool claims = true;
    std::vector<TouchPoint> began, moved, ended;
    std::vector<ItemFlight> applied;
    /// Position and scale of the flying picture when the apply callback ran.
    engine::Vec2 appliedAt;
    float appliedScale = 0;
    int captureHides = 0, captureShows = 0;

    using SceneFrame::setBusy;
    using SceneFrame::setReady;

protected:
    const SceneRow& frameRow() const override { return *row_; }

    void buildFirstMembers() override { calls.push_back("firstMembers" + state()); }
    bool buildOwn() override {
        calls.push_back("buildOwn" + state());
        return true;
    }
    void enterBeforeFrame() override { calls.push_back("enterBeforeFrame" + state()); }
    void enterAfterLayout() override { calls.push_back("enterAfterLayout" + state()); }
    void enterOwn() override { calls.push_back("enterOwn" + state()); }
    void introSequence() override { calls.push_back("intro"); }
    bool touchBeganOwn(const TouchPoint& p) override {
        began.push_back(p);
        return claims;
    }
    void touchMovedOwn(const TouchPoint& p) override { moved.push_back(p); }
    void touchEndedOwn(const TouchPoint& p) override { ended.push_back(p); }
    void applyItem(const ItemFlight& flight) override {
        applied.push_back(flight);
        appliedAt = flight.flying->getPosition();
        appliedScale = flight.flying->getScale();
        SceneFrame::applyItem(flight);
    }
    void setCaptureHidden(bool hidden) override { ++(hidden ? captureHides : captureShows); }

private:
    /// Which frame parts exist (p: particles, l: layout, b: buttons, f: photo
    /// frame) and which are in the layer (H: home, L: layout root, X: exit layer).
    std::string state() const {
        std::string s = ":";
        if (frameParticle("click") || frameParticle("moveParticle")) s += 'p';
        if (layoutRoot()) s += 'l';
        if (homeButton()) s += 'b';
        if (photoFrame().node) s += 'f';
        if (homeButton() && homeButton()->getParent()) s += 'H';
        if (layoutRoot() && layoutRoot()->getParent()) s += 'L';
        if (exitLayer()) s += 'X';
        return s;
    }

    const SceneRow* row_ = nextRow;
};
