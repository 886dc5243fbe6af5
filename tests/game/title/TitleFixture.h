#pragma once
// The game on the headless host, brought to the title scene with the
// promotion cache as a test wants it: the settings the Java side would have
// written while the loading scene ran, and the HTTP outcomes of the layer's
// requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "support/GameHarness.h"

class MainMenu;
class mainAd;
class GamePlaySceneSelectionCity;
namespace engine {
class Node;
}

class TitleTest : public ::testing::Test {
protected:
    /// Boots (the first time; later calls relaunch on the same store) and
    /// runs until the loading scene runs (it has reset the cache).
    void bootToLoading();
    /// From the loading scene on, until the title scene's intro has started.
    void runToTitle();
    /// Both, with the cache as the loading scene leaves it.
    void bootToTitle() {
        bootToLoading();
        runToTitle();
    }
    /// On to the area selection through the play button, until its intro has started.
    void playToAreaSelection();

    MainMenu* title() const;
    mainAd* promotion() const;
    GamePlaySceneSelectionCity* areaSelection() const;

    /// Taps the centre of `node` (its box in world coordinates).
    void tapOn(const engine::Node* node);
    /// Writes a PNG of `width` x `height` into the app's writable folder; its path.
    std::string writePicture(const std::string& name, int width, int height);
    /// Effects played since `from` (an index into soundsPlayed()).
    std::vector<std::string> soundsSince(size_t from) const;
    /// Times the key was written since the event log held `mark` events.
    int writesSince(size_t mark, const std::string& key) const;
    bool gateOpen() const;
    bool adShowing() const;
    /// The store pages and other addresses opened so far.
    std::vector<std::string> urls() const;

    GameHarness game;

private:
    bool booted_ = false;
};
