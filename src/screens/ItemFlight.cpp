/*
 * Flies a copy of an item's picture from one sprite to another and, on landing, puts that picture
 * on the target. updateTexture starts two separate action chains with the same flight time, one on
 * the trail particles and one on the flying sprite; the second ends in applyItem, which gets all
 * it needs from an ItemFlight record. Scene touch is closed when the flight starts, and applyItem
 * opens it again.
 */
#include "screens/ItemFlight.h"

#include "engine/action/Actions.h"
#include "engine/action/Ease.h"
#include "engine/particle/ParticleSystem.h"
#include "screens/SceneFrame.h"

namespace {

constexpr float kFlightSeconds = 0.7f;
constexpr float kBurstSeconds = 1.0f;
constexpr int kFlyingZ = 5;

engine::Vec2 worldPositionOf(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

}  // namespace

void SceneFrame::updateTexture(int category, const std::string& path, engine::Sprite* start, engine::Sprite* target,
                               int itemIndex) {
    if (!start || !target) return;
    ItemFlight flight{this, category, path, nullptr, target, itemIndex};
    // Both world points are used as places in this layer as they are.
    engine::Vec2 from = worldPositionOf(start);
    engine::Vec2 to = worldPositionOf(target);

    engine::ParticleSystem* trail = frameParticle("moveParticle");
    engine::ParticleSystem* burst = frameParticle("endScene");
    if (trail) {
        trail->resetSystem();
        trail->setPosition(from);
    }
    if (burst) burst->setPosition(to);
    playEffect("applyItem.mp3", false);
    if (trail) {
        // The chain outlives this call, so its callbacks hold a counted reference to the burst.
        // The trail runs the chain itself and is captured plain.
        engine::RefPtr<engine::ParticleSystem> keepBurst = burst;
        // Read once, so both callbacks agree: the trail stops either on arrival at 0.7 s or
        // together with the burst at 1.7 s.
        bool stopsOnArrival = trailStopsOnArrival();
        trail->runAction(engine::Sequence::create({
            engine::MoveTo::create(kFlightSeconds, to),
            engine::CallFunc::create([trail, keepBurst, stopsOnArrival] {
                if (stopsOnArrival) trail->stopSystem();
                if (keepBurst) keepBurst->resetSystem();
            }),
            engine::DelayTime::create(kBurstSeconds),
            engine::CallFunc::create([trail, keepBurst, stopsOnArrival] {
                if (keepBurst) keepBurst->stopSystem();
                if (!stopsOnArrival) trail->stopSystem();
            }),
        }));
    }

    FlightScales scales = flightScalesFor(row(), category);
    engine::Sprite* flying = engine::Sprite::create(path);
    flying->setPosition(from);
    flying->setScale(scales.start);
    addChild(flying, kFlyingZ);
    // Must be filled in before the callback below copies the record, since applyItem removes the
    // flown sprite through it.
    flight.flying = flying;
    disableSceneTouch();

    flying->runAction(engine::Sequence::create({
        engine::EaseCubicInOut::create(engine::Spawn::create({
            engine::MoveTo::create(kFlightSeconds, to),
            engine::ScaleTo::create(kFlightSeconds, scales.end),
        })),
        engine::CallFunc::create([this, flight] { applyItem(flight); }),
    }));
}

void SceneFrame::applyItem(const ItemFlight& flight) {
    flight.target->setVisible(true);
    flight.target->setTexture(flight.path);
    flight.flying->removeFromParent();
    enableSceneTouch();
}
