/*
 * Drives the game from boot through the loading scene to the title and on to the area selection,
 * advancing it until each expected scene runs or a limit is reached. The steps build on each
 * other: bootToLoading comes first, and a test can change the settings before runToTitle. The
 * scene getters look at the running scene on every call, so their results change as the game moves
 * on. The remaining helpers read the sound log, event log, store and opened addresses.
 */
#include "TitleFixture.h"

#include <algorithm>

#include "core/SettingsKeys.h"
#include "engine/base/Context.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "hosts/headless/SceneQuery.h"
#include "screens/GamePlaySceneSelectionCity.h"
#include "screens/MainMenu.h"
#include "screens/mainAd.h"
#include "support/SceneLooks.h"

void TitleTest::bootToLoading() {
    ASSERT_TRUE(booted_ ? game.relaunch() : game.boot());
    booted_ = true;
    ASSERT_TRUE(game.advanceUntilScene("Splash", 2));
}

void TitleTest::runToTitle() {
    ASSERT_TRUE(game.advanceUntilScene("MainMenu", 10));
    // The scene can already be the running one while its transition is still going on, so the end
    // of that is awaited separately.
    ASSERT_TRUE(game.advanceUntil([&] { return !game.context().director().isInTransition(); }, 1));
}

void TitleTest::playToAreaSelection() {
    ASSERT_NE(title(), nullptr);
    tapOn(title()->playButton());
    ASSERT_TRUE(game.advanceUntilScene("GamePlaySceneSelectionCity", 1));
    ASSERT_TRUE(game.advanceUntil([&] { return !game.context().director().isInTransition(); }, 1));
}

MainMenu* TitleTest::title() const {
    // Null whenever the running scene's layer is of another class, which promotion() passes on as
    // null.
    return dynamic_cast<MainMenu*>(headless::sceneLayer(game.runningScene()));
}

mainAd* TitleTest::promotion() const {
    MainMenu* t = title();
    return t ? t->promotionLayer() : nullptr;
}

GamePlaySceneSelectionCity* TitleTest::areaSelection() const {
    return dynamic_cast<GamePlaySceneSelectionCity*>(headless::sceneLayer(game.runningScene()));
}

void TitleTest::tapOn(const engine::Node* node) { tapCentre(game, node); }

std::string TitleTest::writePicture(const std::string& name, int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel, multiplied as size_t so that a large picture does not overflow int.
    image.rgba.assign(size_t(width) * size_t(height) * 4, 180);
    std::string path = game.dataDir() + name;
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
    EXPECT_TRUE(engine::savePng(image, path));
    return path;
}

std::vector<std::string> TitleTest::soundsSince(size_t from) const {
    std::vector<std::string> all = game.soundsPlayed();
    // The clamp turns an index past the end into an empty list: with 5 sounds, 3 gives the last
    // two and 9 gives none.
    return {all.begin() + long(std::min(from, all.size())), all.end()};
}

int TitleTest::writesSince(size_t mark, const std::string& key) const {
    std::vector<headless::Event> all = game.events().events();
    int n = 0;
    for (size_t i = mark; i < all.size(); ++i)
        if (all[i].kind() == "set" && all[i].text("key") == key) ++n;
    return n;
}

// A key that was never written counts as open.
bool TitleTest::gateOpen() const { return game.store().getBoolForKey(keys::touchState, true); }

bool TitleTest::adShowing() const { return game.store().getBoolForKey(keys::isAdShowing, false); }

std::vector<std::string> TitleTest::urls() const {
    return game.context().service<engine::UrlOpener>().openedUrls();
}
