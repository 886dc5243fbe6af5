#pragma once
// A small tool chain with one step of every kind, on the scene frame, as a
// treatment scene declares and drives its own: a timed tap, an instant drop,
// three rubs (0.01, 0.004, 0.009), a pick-and-drop counter, a tap counter, a
// choice grid with tick button and a row of parts, then an end sequence.
// Layout "test_chain.csb" in this folder's assets. Its touch handlers are the
// chain scenes' own (ToolChainScene), walking the orders declareSteps sets.
#include <string>
#include <vector>

#include "game/kit/ToolChainScene.h"

class ChainScene : public ToolChainSceneOf<ChainScene, 3> {
public:
    /// The end sequence the next scene made runs after its last step.
    static inline bool endWithGrowth = true;
    /// The row of every ChainScene (kind treatment, area 3, patient "charS").
    static const SceneRow& chainRow();

    TickBook& tickBook() { return tickBook_; }
    engine::Timeline* patientTimeline() const { return patientTimeline_; }
    /// Director time when the intro ran.
    double introTime() const { return introTime_; }
    /// Completion sequences that have run, by step name, in order.
    const std::vector<std::string>& done() const { return done_; }
    /// The layout node `name` (must exist).
    engine::Node* node(const std::string& name) const;

    ToolStep *weigh = nullptr, *drop = nullptr, *rub = nullptr, *scan = nullptr, *listen = nullptr,
             *picker = nullptr, *germs = nullptr, *choice = nullptr, *parts = nullptr;

protected:
    const SceneRow& frameRow() const override { return chainRow(); }
    bool buildOwn() override;
    void introSequence() override;

private:
    void declareSteps();
    /// `tool` moves home in 0.2 s, then after 0.5 s the cue and happyAni, then
    /// `next` is armed.
    void finishAndArm(ToolStep& step, ToolStep* next);
    void noteDone(const ToolStep& step) { done_.push_back(step.name); }

    TickBook tickBook_;
    engine::Timeline* patientTimeline_ = nullptr;
    double introTime_ = -1;
    std::vector<std::string> done_;
};
