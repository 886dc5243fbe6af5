#pragma once
// A scene class that is its row of the kind tables and nothing more: the
// frame's layout, particles and buttons, with home and next leading where the
// row says. With no game of its own to finish, its next button (where the
// kind has one) is shown at full scale at once, so the road through the
// scenes can be walked.
#include "screens/SceneFrame.h"

/// Marks the classes that are still only their row (tools and tests tell them
/// apart from the scenes that have their own game).
struct FrameOnly {
    virtual ~FrameOnly() = default;
};

template <class Self, SceneKind Kind, int Area>
class FrameOnlyScene : public SceneClass<Self>, public FrameOnly {
protected:
    const SceneRow& frameRow() const override { return sceneRow(Kind, Area); }
    void enterOwn() override {
        if (this->row().nextTarget) this->showNextButton();
    }
    void introSequence() override { this->setReady(true); }
};
