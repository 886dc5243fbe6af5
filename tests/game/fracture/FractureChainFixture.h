#pragma once
// A fracture-care chain scene (areas 3 and 4) staged on the booted game, and a
// scripted finger that plays each step the way a player does: drags onto the
// target, rubs until the step is done, taps the device, the germs, the
// injection. Time moves only by the harness's frames (1/30 s); every touch
// takes one frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "game/fracture/FractureChainScene.h"
#include "support/ChainSceneTest.h"

/// `node` stands at `where` (to 0.01).
inline void expectAt(const engine::Node* node, engine::Vec2 where, const char* what) {
    EXPECT_NEAR(node->getPositionX(), where.x, 0.01) << what;
    EXPECT_NEAR(node->getPositionY(), where.y, 0.01) << what;
}

/// Whether `played` is the sound `want` of a step's table: a file
/// ("pick.mp3"), or a family "prefix{n}.mp3" (the prefix, a decimal number
/// 0 .. n - 1, then ".mp3"); a leading "@" asks for it looped, else once.
inline bool soundMatches(const std::string& want, const engine::AudioEvent& played) {
    std::string name = want;
    bool looped = !name.empty() && name[0] == '@';
    if (looped) name.erase(0, 1);
    if (played.loop != looped) return false;
    size_t open = name.find('{');
    if (open == std::string::npos) return played.file == name;
    size_t close = name.find('}', open);
    std::string prefix = name.substr(0, open), suffix = name.substr(close + 1);
    const std::string& file = played.file;
    if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string number = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    if (number.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoi(number) < std::stoi(name.substr(open + 1, close - open - 1));
}

/// The effects played from audio event `from` to event `to` are `want`, in
/// order (see soundMatches), leaving out the cry loop's `cry` and happyAni's
/// closing sound, which come on their own clock; each closing sound is one of
/// "exp/mu_0.mp3" to "exp/mu_7.mp3".
inline void expectSounds(const GameHarness& game, size_t from, size_t to, const std::vector<std::string>& want,
                         const std::string& cry) {
    const auto& events = game.audio().events();
    std::vector<const engine::AudioEvent*> heard;
    for (size_t i = from; i < to && i < events.size(); ++i) {
        const engine::AudioEvent& e = events[i];
        if (e.kind != engine::AudioEvent::Kind::PlayEffect || e.file == cry) continue;
        if (e.file.rfind("exp/mu_", 0) == 0) {
            EXPECT_TRUE(soundMatches("exp/mu_{8}.mp3", e)) << e.file;
            continue;
        }
        heard.push_back(&e);
    }
    std::string told, wanted;
    for (const engine::AudioEvent* e : heard) told += std::string(" ") + (e->loop ? "@" : "") + e->file;
    for (const std::string& w : want) wanted += " " + w;
    bool same = heard.size() == want.size();
    for (size_t i = 0; same && i < want.size(); ++i) same = soundMatches(want[i], *heard[i]);
    EXPECT_TRUE(same) << "heard:" << told << "\nwanted:" << wanted;
}

/// What a step plays, from its arming to the next step's arming (the
/// finger's picks and drops included), as expectSounds reads it; tokens such
/// as "<joy>" stand for the patient's own sounds.
template <class Step>
struct StepSounds {
    Step step;
    std::vector<std::string> sounds;
};

template <class Scene>
class FractureTest : public ChainSceneTest<Scene> {
protected:
    using Base = ChainSceneTest<Scene>;
    using typename Base::Step;
    using Base::game;
    using Base::introStart;
    using Base::node;
    using Base::plays;
    using Base::scene;
    using Base::step;
    using Base::tapEach;
    using Base::audioMark;

    /// Taps on the blood-pressure device in one visit.
    static constexpr int kDeviceTaps = 3;

    /// How the finger plays a step, by the room's names: the tool (or
    /// "parent/name") it takes or taps and the target it takes it to. A step
    /// of `count` touches numbers its names 1 to `count`: the tool of a tap
    /// counter (the germs) and of a parts step (the pieces), the target of a
    /// counted drop (one a pass); a timed tap taps its tool `count` times.
    struct Play {
        StepKind kind;
        std::string tool;
        std::string target;
        int count = 1;
    };
    /// The steps in the order the player meets them.
    virtual std::span<const Step> chain() const = 0;
    /// How the finger plays step `s` for the patient staged.
    virtual Play playOf(Step s) const = 0;

    /// Stages the scene for patient `charS`, whom the finger's targets follow.
    void stage(int charS) {
        staged = charS;
        Base::stage(charS);
    }

    engine::Node* tool(Step s) const { return node(playOf(s).tool); }
    engine::Node* target(Step s) const { return node(playOf(s).target); }

    bool armed(Step s) { return scene->isArmed(s); }

    /// The steps armed now.
    std::vector<int> armedSteps() {
        std::vector<int> on;
        for (Step s : chain())
            if (armed(s)) on.push_back(int(s));
        return on;
    }

    /// Runs until `s` is armed and expects it to be the only armed step; then,
    /// unless `settle` is false, lets the tools that slid in with it rest.
    void waitFor(Step s, double timeout = 20, bool settle = true) {
        ASSERT_TRUE(game.advanceUntil([&] { return armed(s); }, timeout)) << step(s).name << " never armed";
        EXPECT_EQ(armedSteps(), std::vector<int>{int(s)}) << "arming " << step(s).name;
        if (settle) game.advance(0.6);
    }

    /// The finger's part of step `s` once it is armed. Returns the move events
    /// a rub took (0 for other steps).
    int play(Step s) {
        const Play p = playOf(s);
        switch (p.kind) {
            case StepKind::TimedTap:
                // A device of several taps takes each once the one before is done.
                for (int tap = 0; tap < p.count; ++tap) {
                    if (tap > 0) {
                        EXPECT_TRUE(game.advanceUntil([&] { return armed(s); }, 3));
                    }
                    tapCentre(game, tool(s));
                }
                return 0;
            case StepKind::Rub: {
                int moves = rubUntilDone(game, scene->chain(), step(s), tool(s), target(s), 400);
                game.release(centreOf(target(s)));
                return moves;
            }
            case StepKind::Drop:
                dragOnto(game, tool(s), target(s));
                return 0;
            case StepKind::CountedDrop:
                // Each pass on its own target, once the one before is done.
                for (int pass = 0; pass < p.count; ++pass) {
                    dragOnto(game, tool(s), node(p.target + std::to_string(pass + 1)));
                    if (!game.advanceUntil([&] { return armed(s) || scene->countOf(s) > pass; }, 10)) break;
                    game.advance(0.6);
                }
                return 0;
            case StepKind::TapCounter: {
                std::vector<engine::Node*> germs;
                for (int k = 1; k <= p.count; ++k) germs.push_back(node(p.tool + std::to_string(k)));
                tapEach(germs);
                return 0;
            }
            case StepKind::Parts:
                placeParts(p);
                return 0;
            default:
                ADD_FAILURE() << "the finger cannot play a step of kind " << int(p.kind);
                return 0;
        }
    }

    /// The `count` parts of a parts step into its target, each time the last
    /// one showing: not the order of their numbers.
    void placeParts(const Play& p) {
        for (int placed = 0; placed < p.count; ++placed) {
            engine::Node* next = nullptr;
            for (int k = 1; k <= p.count; ++k)
                if (engine::Node* part = node(p.tool + std::to_string(k)); part->isVisible()) next = part;
            ASSERT_NE(next, nullptr) << "no part shows after " << placed;
            dragOnto(game, next, node(p.target));
        }
    }

    /// The three taps on the blood-pressure device (step `taps`, armed), each
    /// once the one before is measured, 2.23 s apart; the device refuses every
    /// touch in between.
    void tapTheDevice(Step taps) {
        const double frame = game.frameInterval();
        engine::Node* device = tool(taps);
        for (int tap = 0; tap < kDeviceTaps; ++tap) {
            double at = game.time();
            tapCentre(game, device);
            EXPECT_FALSE(claims(game, scene, centreOf(device))) << "tap " << tap;
            if (tap + 1 < kDeviceTaps) {
                ASSERT_TRUE(game.advanceUntil([&] { return armed(taps); }, 3));
                EXPECT_NEAR(game.time() - at, 2.23, 1.5 * frame) << "tap " << tap;
            }
        }
    }

    /// Stages the scene for patient `charS` from a copy of its layout `layout`
    /// in which no node is named `name` (it is renamed), found before the
    /// shipped one; the other files are the shipped ones.
    void stageWithout(int charS, const std::string& layout, const std::string& name) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        std::ifstream in(files->fullPathForFilename(layout));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string named = "\"name\": \"" + name + "\"";
        size_t at = text.find(named);
        ASSERT_NE(at, std::string::npos) << layout << " has no node " << name;
        text.replace(at, named.size(), "\"name\": \"" + name + "Gone\"");
        std::filesystem::path dir = std::filesystem::path(files->getWritablePath()) / "layouts";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / layout, std::ios::trunc) << text;
        std::vector<std::string> paths = files->getSearchPaths();
        paths.insert(paths.begin(), dir.string());
        files->setSearchPaths(paths);
        stage(charS);
    }

    /// Places the cuff (step `cuff`, armed): the busy flag clears 0.63 s
    /// later and the device takes its three taps; the home button then leads
    /// to `selection`.
    void placeTheCuffThenGoHome(Step cuff, Step taps, const char* selection) {
        waitFor(cuff);
        play(cuff);
        EXPECT_TRUE(scene->isBusy());
        game.advance(0.63 + 2 * game.frameInterval());
        EXPECT_FALSE(scene->isBusy());
        ASSERT_TRUE(armed(taps));
        tapTheDevice(taps);
        EXPECT_EQ(scene->deviceTaps(), 3);
        game.advance(3.0);
        tapCentre(game, scene->homeButton());
        EXPECT_TRUE(game.advanceUntilScene(selection, 2));
    }

    /// Each step of the chain played its row of `table` (rows in the chain's
    /// order), step i from audio mark armedAt[i] to armedAt[i + 1], with the
    /// table's tokens replaced by `tokens` and the cry loop's `cry` left out.
    void expectStepSounds(std::span<const StepSounds<Step>> table, const std::vector<size_t>& armedAt,
                          const std::map<std::string, std::string>& tokens, const std::string& cry) {
        ASSERT_EQ(table.size(), chain().size());
        ASSERT_EQ(armedAt.size(), table.size() + 1);
        for (size_t i = 0; i < table.size(); ++i) {
            ASSERT_EQ(table[i].step, chain()[i]) << "the table follows the chain";
            SCOPED_TRACE(step(table[i].step).name);
            std::vector<std::string> want;
            for (const std::string& w : table[i].sounds) {
                auto token = tokens.find(w);
                want.push_back(token == tokens.end() ? w : token->second);
            }
            expectSounds(game, armedAt[i], armedAt[i + 1], want, cry);
        }
    }

    /// Every step before `s` in the chain, in order.
    void playUpTo(Step s) {
        for (Step k : chain()) {
            if (k == s) return;
            waitFor(k);
            play(k);
        }
    }

    /// The end of a played chain: the next button grows in and keeps
    /// pulsing, the patient plays "ani1" and plays `cry` every 4.0 s on,
    /// nothing is armed; the next button then leads to `playing` with one
    /// interstitial, and every name looked up and every sound played shipped.
    void expectTheEndThenNext(const std::string& cry, const char* playing, const engine::LayoutAudit& audit) {
        engine::Sprite* next = scene->nextButton();
        ASSERT_TRUE(game.advanceUntil([&] { return next->getScale() >= 1.0f; }, 10)) << "the next button never grew";
        game.advance(1.5);
        EXPECT_EQ(scene->patientTimeline()->getCurrentAnimation(), "ani1");
        size_t endMark = audioMark();
        game.advance(8.2);
        EXPECT_EQ(plays(cry, endMark), 2);
        EXPECT_TRUE(armedSteps().empty());
        EXPECT_GT(next->getNumberOfRunningActions(), 0u);

        tapCentre(game, next);
        EXPECT_TRUE(game.advanceUntilScene(playing, 2));
        EXPECT_EQ(interstitials(game), 1);
        expectEverythingShips(game, audit);
    }

    int staged = 0;
};
