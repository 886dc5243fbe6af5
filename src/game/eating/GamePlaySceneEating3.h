#pragma once
// The area-3 eating scene: the eating base with a kitchen on the table. Button
// 0 brings a grid of napkins (a tap dresses all three patients in one), button
// 1 the juicer and the juice chain (fruit plate into the jug, milk, sugar, the
// grinder held down, a tap on the jug to pour the glass, which comes onto the
// table as food9), button 2 the cereal bowl and the cereal chain (cereal box,
// milk, sugar; the bowl comes onto the table as food8), button 6 the juicer at
// the juice chain's sugar step. Each kitchen step arms the next; a food bar
// button clears the table and every chain.
//
// The kitchen steps use the flag slots after the foods, from kSugarJug on. A
// pour step is a tool dragged onto its target and poured until the bar fills
// (+0.01 a move event). The kitchen's sequences on the scene layer carry
// kKitchenTag and the grinder's tick kGrinderTag, so a reset or the grinder's
// end stops only them (the banner routine and the patient turns go on).
#include <array>

#include "game/eating/EatingScene.h"

class GamePlaySceneEating3 final : public EatingSceneOf<GamePlaySceneEating3, 3> {
public:
    enum Step {
        kSugarJug = 12,
        kFruitPlate,
        kMilkJug,
        kGrinder,
        kJugTap,
        kMilkBowl,
        kSugarBowl,
        kCerealBox,
    };
    static constexpr int kKitchenTag = 0x6b74;
    static constexpr int kGrinderTag = 0x6772;
    static constexpr engine::Vec2 kToolSpot{232, 178};
    static constexpr engine::Vec2 kWorkSpot{409, 328};
    static constexpr float kGrindStep = 0.02f;
    static constexpr float kGrindTick = 0.1f;

    /// One pour step's tool, target, pose, particle, loop and what fills.
    struct PourRow;

    void resetFood() override;

    /// The progress of the kitchen steps (the X scale of "bar1").
    float progress() const;
    engine::Node* tool(int step) const;
    engine::Node* target(int step) const;
    engine::Node* napkin(int i) const;  // 1..5
    engine::Node* kitchenNode(const char* name) const { return part(name); }

protected:
    void buildMore() override;
    bool bringOwn(int button) override;
    void touchBeganMore(const TouchPoint& point) override;
    void touchMovedMore(const TouchPoint& point) override;
    void touchEndedMore(const TouchPoint& point) override;
    bool sugarOverBowl() const override { return false; }

private:
    /// The nodes of pour step `step`, found at build; null for other steps.
    const Pour* pourOf(int step) const;
    void bringKitchen(const char* group, int arms, const char* pulsing);
    void pickTool(int step, const TouchPoint& point);
    void endPour(const PourRow& row, engine::Node* tool);
    void dropFruit();
    void startGrinding(const TouchPoint& point);
    void grindTick();
    void stopGrinding();
    void stopShaking();
    void tapJug(const TouchPoint& point);
    void releaseTool(int step);
    void chooseNapkin(const TouchPoint& point);
    void setProgress(float value);
    void kitchenSequence(std::initializer_list<engine::FiniteTimeAction*> parts);
    void armAndPulse(int step, engine::Node* pulsing);

    engine::Node* juicer_ = nullptr;
    engine::Vec2 juicerRest_{};  // where the layout puts it; every shake ends there
    engine::Node* juicerGroup_ = nullptr;
    engine::Node* glass_ = nullptr;
    engine::Node* cap_ = nullptr;
    engine::ParticleSystem* juiceParticle_ = nullptr;
    engine::Node* juiceJug_ = nullptr;
    engine::Node* milkJug_ = nullptr;
    engine::Node* fruit_ = nullptr;
    engine::ParticleSystem* click_ = nullptr;
    std::array<Pour, 5> pours_{};  // one a pour row, in the rows' order
    engine::Node* gridNap_ = nullptr;
    std::array<engine::Node*, 6> naps_{};
    std::array<engine::Node*, 4> worn_{};  // each patient's "nap2"
};
