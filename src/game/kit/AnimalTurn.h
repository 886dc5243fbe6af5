#pragma once
// AnimalTurn: the three patients of an area take turns making their sound,
// one every 6.0 s, while the scene lasts; and its variant without the turn, in
// which the sound always follows the animal on stage (the dress-up ambience).
//
// The turns run as one repeat-forever action tagged kActionTag on the node
// that carries them, so they end with the scene, or when something stops all
// actions of that node; a step that must end its own sequence on the same node
// stops its own tag and spares this one.
#include <array>
#include <functional>
#include <memory>

namespace engine {
class Node;
}
class Music;

class AnimalTurn {
public:
    static constexpr float kInterval = 6.0f;
    static constexpr int kActionTag = 0x7475;

    /// The patient after `counter`: 1 after 3 (and after anything above 2),
    /// else counter + 1.
    static int nextTurn(int counter) { return counter > 2 ? 1 : counter + 1; }

    /// The turns of the patients of `area`, each with its animal sound (the
    /// patients' joy sounds of the rewards; area 1 has none, so its turns are
    /// silent). `first` is the stored "charS"; a value outside 0..3 (a damaged
    /// store) counts as 0: a silent first turn.
    AnimalTurn(int area, int first);

    /// Starts the turns on `carrier`: the counter's sound at once (none outside
    /// 1..3), then one every kInterval, the counter advancing after each sound.
    /// Starting again replaces the turns already on `carrier`. `music` must
    /// outlive the carrier's actions (it is the scene that owns the carrier).
    void start(engine::Node* carrier, Music& music);
    /// The variant without the turn: every kInterval, from now, the sound of
    /// the patient `who()` names at that moment (none outside 1..3).
    void startFollowing(engine::Node* carrier, Music& music, std::function<int()> who);

    /// The patient whose sound plays next.
    int counter() const { return *counter_; }

private:
    std::array<const char*, 3> sounds_;
    std::shared_ptr<int> counter_;  // shared with the running action
};
