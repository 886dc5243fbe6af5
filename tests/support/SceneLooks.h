#pragma once
// What the game tests look at in a staged scene, written once for every
// fixture: a layout node by a path of names, the point a player touches a node
// at, a tap there, and the effects started since a mark in the sound log. They
// read only the scene graph and the recording sound back end, so the tests on
// the headless host (GameHarness) and those on the frame tests' world use them
// alike.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Geometry.h"
#include "game/kit/RoomParts.h"
#include "hosts/headless/SceneQuery.h"

/// The node of `scene`'s layout at `path`: "mud/house" is "house" at any
/// depth below "mud", itself at any depth below the layout root (findBelow).
/// Null, the miss logged, when a name is missing.
template <class Scene>
engine::Node* layoutNode(const Scene* scene, std::string_view path) {
    return findBelow(scene->layoutRoot(), path);
}

/// The centre of `node`'s box in design coordinates (where a player taps it).
inline engine::Vec2 centreOf(const engine::Node* node) { return headless::nodeCentre(*node); }

/// Taps `node` at its centre with `finger` (the harness or the frame tests'
/// world); a missing node is a test failure, and no tap.
template <class Finger>
bool tapCentre(Finger& finger, const engine::Node* node) {
    if (!node) {
        ADD_FAILURE() << "no node to tap";
        return false;
    }
    finger.tap(centreOf(node));
    return true;
}

/// A mark in the sound log: the number of events so far.
inline size_t audioMark(const engine::RecordingAudioBackend& audio) { return audio.events().size(); }

/// The effect files started from event `from` on, in order.
inline std::vector<std::string> effectsSince(const engine::RecordingAudioBackend& audio, size_t from) {
    std::vector<std::string> files;
    const auto& events = audio.events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].kind == engine::AudioEvent::Kind::PlayEffect) files.push_back(events[i].file);
    return files;
}

/// The times (the director's) at which `file` was started from event `from` on.
inline std::vector<double> startTimes(const engine::RecordingAudioBackend& audio, const std::string& file,
                                      size_t from = 0) {
    std::vector<double> times;
    const auto& events = audio.events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].kind == engine::AudioEvent::Kind::PlayEffect && events[i].file == file)
            times.push_back(events[i].time);
    return times;
}

/// Whether a stop of all effects was asked from event `from` on.
inline bool effectsStoppedSince(const engine::RecordingAudioBackend& audio, size_t from) {
    const auto& events = audio.events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].kind == engine::AudioEvent::Kind::StopAllEffects) return true;
    return false;
}
