/*
 * Finds the stage's nodes once, then turns touches into visibility changes, moves and item flights
 * on those stored pointers. The build step looks up rigs, buttons and grid and creates the icons,
 * and stage entry then starts the rigs' idle loops and resolves the slot sprites, so it relies on
 * the build having run. An icon tap hands the item's picture and its category's slot to the
 * frame's flight, and applyItem dresses the animal from the flight's own data. The selected
 * animal, open category, page and photo flag are shared by the touch tests and the display code.
 */
#include "game/dressup/DressUpScene.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/GameLog.h"
#include "engine/base/Log.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NewFile.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/timeline/LayoutLoader.h"
#include "engine/timeline/Timeline.h"
#include "framework/Steps.h"
#include "game/kit/AnimalTurn.h"

namespace {

using engine::Vec2;

constexpr int kIconZ = 3;
// Seconds for each half of the close button's pulse, so the whole pulse lasts 0.4 s.
constexpr float kCrossPulse = 0.2f;

long drawNumber() { return engine::Random::getInstance()->lrand48(); }

std::string numbered(const char* prefix, long n, const char* suffix = ".mp3") {
    return prefix + std::to_string(n) + suffix;
}

/// The node at `path` ("a/b/c") below `root`, one child name at a time; each
/// missing step is logged by the lookup.
engine::Node* along(engine::Node* root, const char* path) {
    // A null root or a failed step ends the walk with null. An empty path yields no names, so the
    // root itself comes back.
    engine::Node* node = root;
    std::stringstream names(path);
    std::string name;
    while (node && std::getline(names, name, '/')) node = engine::findNode(node, name);
    return node;
}

// The result is null when the path breaks off or ends at a node that is not a Sprite, so whoever
// stores it must test before use. Keep leaves the visibility as the layout set it.
engine::Sprite* slotAlong(engine::Node* rig, const char* path, dressup::SlotStart start) {
    auto* sprite = dynamic_cast<engine::Sprite*>(along(rig, path));
    if (sprite && start != dressup::SlotStart::Keep) sprite->setVisible(start == dressup::SlotStart::Shown);
    return sprite;
}

// The size test comes first so that memcmp cannot read past a short buffer. It asks for more than
// the signature, so a file of exactly eight bytes is refused.
bool isPng(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() > sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

}  // namespace

// ------------------------------------------------------------------ look-ups

engine::Node* DressUpScene::categoryButton(int index) const {
    return index >= 0 && index < area_->categories ? buttons_[size_t(index)] : nullptr;
}
engine::Node* DressUpScene::choiceButton(int animal) const {
    // Animals count from 1 but the arrays from 0, hence the shift; any other number gives null.
    return animal >= 1 && animal <= 3 ? choiceButtons_[size_t(animal - 1)] : nullptr;
}
engine::Node* DressUpScene::rig(int animal) const {
    return animal >= 1 && animal <= 3 ? rigs_[size_t(animal - 1)] : nullptr;
}
engine::Timeline* DressUpScene::rigTimeline(int animal) const {
    return animal >= 1 && animal <= 3 ? rigTimelines_[size_t(animal - 1)].get() : nullptr;
}
engine::Sprite* DressUpScene::icon(int category, int page, int place) const {
    // The limits are the area row's own counts, not the array sizes, so a row must stay within
    // kMaxCategories and kMaxPages.
    if (category < 0 || category >= area_->categories || page < 0 || page >= area_->pages || place < 0 ||
        place >= dressup::kPlaces)
        return nullptr;
    return icons_[category][page][place];
}
engine::Sprite* DressUpScene::slot(int category) const {
    return category >= 0 && category < area_->categories ? slots_[size_t(category)] : nullptr;
}
std::vector<engine::Sprite*> DressUpScene::partSlots(int category) const {
    std::vector<engine::Sprite*> out;
    // parts_ is empty until stage entry, so the result is empty before then. Entries can be null
    // where a path was not found.
    for (size_t i = 0; i < area_->parts.size() && i < parts_.size(); ++i)
        if (area_->parts[i].category == category) out.push_back(parts_[i]);
    return out;
}

std::string DressUpScene::pictureOf(int category, int item) const {
    // With folder "F/", category 2 and item 5 the picture is "F/2/5.png", or "F/2/5/body.png" for
    // a body category. The -1 fillers match no category, as those count from 0.
    std::string folder = area_->folder + std::to_string(category) + "/";
    for (int body : area_->bodyCategories)
        if (body == category) return folder + std::to_string(item) + "/body.png";
    return folder + std::to_string(item) + ".png";
}

void DressUpScene::stopParticle(const char* name) const {
    if (engine::ParticleSystem* p = frameParticle(name)) p->stopSystem();
}

// ---------------------------------------------------------------- build step

bool DressUpScene::buildOwn() {
    engine::Node* root = layoutRoot();
    for (int i = 0; i < 3; ++i)
        if (auto* p = engine::findNodeAs<engine::ParticleSystem>(root, "explosion_" + std::to_string(i)))
            p->stopSystem();
    // The timelines are only created here and start at stage entry; rigTimelines_ holds references
    // that keep them alive in between.
    for (size_t k = 0; k < 3; ++k) {
        rigs_[k] = engine::findNode(root, area_->rigs[k].name);
        rigTimelines_[k] = engine::createTimeline(area_->rigs[k].timeline);
        choiceButtons_[k] = engine::findNode(root, area_->choiceButtons[k]);
        if (choiceButtons_[k] && area_->showChoiceButtons) choiceButtons_[k]->setVisible(true);
    }
    if (engine::Node* frame = engine::findNode(photoFrame().node, "frame")) {
        save_ = engine::findNode(frame, "save");
        cross_ = engine::findNode(frame, "cross");
        if (save_) scaleUpDown(save_, 0.3f, 1.1f, 1.0f);
    }
    for (int i = 0; i < area_->categories; ++i) buttons_[size_t(i)] = engine::findNode(root, "btn" + std::to_string(i));
    // Has to follow the look-up loop above, because it walks buttons_, which holds only nulls
    // before that.
    showSelectedButtons();
    // List 0 belongs to animal 1, which matches the initial value of selected_. Only the positions
    // are taken; the scales of the moves are not applied here.
    if (area_->placeRigsAtBuild)
        for (const dressup::ChoiceMove& move : area_->choiceMoves[0])
            if (engine::Node* n = engine::findNode(root, move.node)) n->setPosition(move.to);

    grid_ = engine::findNode(root, "grid");
    if (grid_) {
        if (area_->hideGridAtBuild) grid_->setVisible(false);
        up_ = engine::findNode(grid_, "up");
        down_ = engine::findNode(grid_, "down");
        // Every icon of every category and page is created up front, so opening a category or
        // turning a page only switches visibility.
        for (int c = 0; c < area_->categories; ++c) {
            const dressup::CategoryLook& look = area_->looks[size_t(c)];
            std::string small = area_->folder + std::to_string(c) + "/small/";
            for (int p = 0; p < area_->pages; ++p)
                for (int k = 0; k < dressup::kPlaces; ++k) {
                    // Item numbers run on across pages: page 2, place 1 is item 2 * 3 + 1 = 7.
                    // tapIcon repeats this formula, so the two must change together.
                    int item = p * dressup::kPlaces + k;
                    engine::Sprite* icon = engine::Sprite::create(small + std::to_string(item) + ".png");
                    // All pages of a category share the same three places, so icons would overlap
                    // if more than one page were visible.
                    icon->setPosition(area_->places[size_t(look.column)][size_t(k)]);
                    icon->setScale(look.iconScale);
                    icon->setTag(item);
                    // Named for scripts and tests: "item_<category>_<index>".
                    icon->setName("item_" + std::to_string(c) + "_" + std::to_string(item));
                    grid_->addChild(icon, kIconZ);
                    icons_[c][p][k] = icon;
                }
        }
    }
    return true;
}

// --------------------------------------------------------------- stage entry

void DressUpScene::enterAfterLayout() {
    layoutTimeline()->play("btnAnim0", true);
    for (size_t k = 0; k < 3; ++k) {
        // A rig that was not found gets no timeline and no idle loop, and its slot look-ups below
        // come back null.
        if (!rigs_[k]) continue;
        rigs_[k]->runAction(rigTimelines_[k].get());
        rigTimelines_[k]->play(area_->idle, true);
    }
    // Stored by the row's category, not by its position in the table.
    for (const dressup::SlotRow& row : area_->slots)
        slots_[size_t(row.category)] = slotAlong(rigs_[size_t(row.rig)], row.path, row.start);
    // Cleared first so that a repeated entry does not append. Null results are stored too, which
    // keeps parts_[i] in step with area_->parts[i]; partSlots and applyItem depend on that.
    parts_.clear();
    for (const dressup::PartRow& row : area_->parts) parts_.push_back(slotAlong(rigs_[size_t(row.rig)], row.path, row.start));
}

void DressUpScene::introSequence() {
    if (!area_->ambience) return;
    // The loop is given a function instead of a number, so it can read the current selection after
    // a later choice.
    AnimalTurn(area_->area, 0).startFollowing(this, *this, [this] { return selected_; });
}

// ------------------------------------------------------------------- touches

bool DressUpScene::touchBeganOwn(const TouchPoint& point) {
    if (engine::ParticleSystem* click = frameParticle("click")) {
        click->setPosition(point.layer);
        click->resetSystem();
    }
    if (engine::ParticleSystem* trail = frameParticle("moveParticle")) trail->setPosition(point.layer);

    if (photoShown_ && boxHolds(save_, inParentOf(save_, point.world))) {
        save();
        return false;
    }
    if (photoShown_ && boxHolds(cross_, inParentOf(cross_, point.world))) {
        close();
        return false;
    }
    for (int k = 1; k <= 3; ++k) {
        engine::Node* button = choiceButton(k);
        if (choiceReady_ && boxHolds(button, inParentOf(button, point.world))) {
            chooseAnimal(k);
            return false;
        }
    }
    // Each animal owns a consecutive run: with 4 categories per animal, animal 2 starts at (2 - 1)
    // * 4 = 4 and only buttons 4 to 7 are tested.
    int first = (selected_ - 1) * area_->categoriesPerAnimal;
    for (int i = first; i < first + area_->categoriesPerAnimal; ++i) {
        engine::Node* button = categoryButton(i);
        if (boxHolds(button, inParentOf(button, point.world))) {
            openCategory(i);
            return false;
        }
    }
    bool gridShown = grid_ && grid_->isVisible();
    if (gridShown && boxHolds(up_, inParentOf(up_, point.world))) {
        turnPage(+1);
        stopParticle("click");
        return false;
    }
    if (gridShown && boxHolds(down_, inParentOf(down_, point.world))) {
        turnPage(-1);
        stopParticle("click");
        stopParticle("moveParticle");
        return false;
    }
    // The result is ignored on purpose of the claim: the touch is claimed whether or not an icon
    // was hit, and also when the grid is hidden.
    if (gridShown) tapIcon(point.world);
    return true;
}

void DressUpScene::touchMovedOwn(const TouchPoint& point) {
    if (engine::ParticleSystem* trail = frameParticle("moveParticle")) trail->setPosition(point.layer);
}

void DressUpScene::touchEndedOwn(const TouchPoint&) {
    stopParticle("moveParticle");
    stopParticle("click");
}

// ---------------------------------------------------------- choice and grid

void DressUpScene::showSelectedButtons() {
    int first = (selected_ - 1) * area_->categoriesPerAnimal;
    for (int i = 0; i < area_->categories; ++i) {
        engine::Node* button = buttons_[size_t(i)];
        if (!button) continue;
        bool own = i >= first && i < first + area_->categoriesPerAnimal;
        // A choice while the photo shows waits for save or close to show them.
        button->setVisible(own && !photoShown_);
        if (area_->buttonScale > 0) button->setScale(own ? area_->buttonScale : 0);
    }
}

void DressUpScene::chooseAnimal(int animal) {
    // Set before showSelectedButtons, which works out the visible run from it.
    selected_ = animal;
    showSelectedButtons();
    choiceReady_ = false;
    playEffect("jump_0.mp3", false);
    // The open category may belong to the animal just left. category_ keeps its value, but the
    // grid only opens again through openCategory, which sets it anew.
    gridFunOut();
    if (area_->buttonAnimation) layoutTimeline()->play(area_->buttonAnimation + std::to_string(animal - 1), true);
    for (const dressup::ChoiceMove& move : area_->choiceMoves[size_t(animal - 1)]) {
        engine::Node* node = engine::findNode(layoutRoot(), move.node);
        if (node)
            node->runAction(steps::spawn(
                {steps::scaleTo(kChoiceSeconds, move.scale), steps::moveTo(kChoiceSeconds, move.to)}));
    }
    // Waits exactly as long as the moves above take, so the next choice cannot start while these
    // nodes are still travelling.
    steps::run(this, {steps::wait(kChoiceSeconds), steps::call([this] { choiceReady_ = true; })});
}

void DressUpScene::openCategory(int index) {
    gameLog("button clicked %i", index);
    playEffect("pick.mp3", false);
    playEffect("sounds/selection.mp3", false);
    // page_ is not reset, so a category opens on the page that was last viewed, even if that was
    // in another category.
    category_ = index;
    if (grid_) grid_->setVisible(true);
    gridFun();
    stopParticle("click");
    stopParticle("moveParticle");
}

// The added page count is needed because the remainder of a negative number is negative in C++.
// With 4 pages, down from page 0 gives -1 % 4 = -1, then -1 + 4 = 3; up from page 3 gives 4 % 4 =
// 0.
void DressUpScene::turnPage(int by) {
    // Both ways wrap round: down from the first page shows the last.
    page_ = ((page_ + by) % area_->pages + area_->pages) % area_->pages;
    gridFun();
}

void DressUpScene::gridFun() {
    // This also hides the grid node, so the grid has to be shown again afterwards.
    gridFunOut();
    if (grid_) grid_->setVisible(true);
    for (int k = 0; k < dressup::kPlaces; ++k)
        if (engine::Sprite* s = icon(category_, page_, k)) s->setVisible(true);
}

void DressUpScene::gridFunOut() {
    // Goes through all categories and pages, so it works even after category_ or page_ has already
    // changed.
    for (int c = 0; c < area_->categories; ++c)
        for (int p = 0; p < area_->pages; ++p)
            for (int k = 0; k < dressup::kPlaces; ++k)
                if (icons_[c][p][k]) icons_[c][p][k]->setVisible(false);
    if (grid_) grid_->setVisible(false);
}

bool DressUpScene::tapIcon(engine::Vec2 world) {
    for (int k = 0; k < dressup::kPlaces; ++k) {
        engine::Sprite* s = icon(category_, page_, k);
        if (!boxHolds(s, inParentOf(s, world))) continue;
        playEffect("pick.mp3", false);
        int item = page_ * dressup::kPlaces + k;
        itemPath_ = pictureOf(category_, item);
        // The tapped icon and the category's slot go along with the full-size picture's path; the
        // slot is not dressed here but in applyItem.
        updateTexture(category_, itemPath_, s, slot(category_), item);
        gridFunOut();
        return true;
    }
    return false;
}

// ------------------------------------------------------------ apply callback

void DressUpScene::applyItem(const ItemFlight& flight) {
    for (const dressup::SoundFamily& family : area_->sounds) {
        // A family with this flag uses one draw to decide and, if it plays, a second to pick the
        // sound, so the pick does not depend on the deciding draw.
        if (family.onEvenDraw && drawNumber() % 2 != 0) continue;
        playEffect(numbered(family.prefix, drawNumber() % family.count), false);
    }
    for (size_t i = 0; i < area_->parts.size() && i < parts_.size(); ++i) {
        const dressup::PartRow& row = area_->parts[i];
        // Compares with the flight's category, not category_, so the parts match the item that
        // actually flew.
        if (row.category != flight.category || !parts_[i]) continue;
        parts_[i]->setTexture(row.prefix ? numbered(row.prefix, flight.itemIndex, row.suffix) : flight.path);
        parts_[i]->setVisible(true);
    }
    flight.target->setVisible(true);
    flight.target->setTexture(flight.path);
    // The animal on stage now reacts, whichever animal the flight started for.
    if (engine::Timeline* t = selectedTimeline()) {
        std::string reaction = area_->reaction;
        // With a count of 3 the suffix is the draw's remainder, 0 to 2, so the rig's file needs
        // one animation for each.
        if (area_->reactionCount > 0) reaction += std::to_string(drawNumber() % area_->reactionCount);
        t->play(reaction, false);
    }
    // The waits add up: touches return after 0.5 s, and the idle loop comes back idleAfterGate
    // seconds after that.
    steps::run(this, {steps::wait(kGateAfterArrival), steps::call([this] { enableSceneTouch(); }),
                      steps::wait(area_->idleAfterGate), steps::call([this] {
                          if (engine::Timeline* t = selectedTimeline()) t->play(area_->idle, true);
                      })});
    flight.flying->removeFromParent();
}

// ------------------------------------------------------------- photo frame

void DressUpScene::setCaptureHidden(bool hidden) {
    if (hidden) {
        stopParticle("click");
        stopParticle("moveParticle");
        // Showing the scene again does not reopen the grid; the player has to tap a category
        // button.
        if (grid_) grid_->setVisible(false);
        for (engine::Node* button : buttons_)
            if (button) button->setVisible(false);
        photoShown_ = true;
        return;
    }
    // Must be cleared before the call below, which keeps every button hidden while the flag is
    // set.
    photoShown_ = false;
    showSelectedButtons();
}

void DressUpScene::save() {
    restoreAfterCapture();
    // A failed save overwrites the earlier path with "", and the frame still leaves the stage,
    // only without the sound.
    savedPhoto_ = keepPhoto();
    if (!savedPhoto_.empty()) playEffect("sounds/save.mp3", false);
    if (photoFrame().timeline) photoFrame().timeline->play("snapOut", false);
}

void DressUpScene::close() {
    if (cross_) {
        // Two sequences run side by side, one for the scale and one for the tint, each taking 0.4
        // s.
        cross_->runAction(steps::seq({steps::scaleTo(kCrossPulse, 1.0f), steps::scaleTo(kCrossPulse, 1.2f)}));
        cross_->runAction(steps::seq({engine::TintTo::create(kCrossPulse, 190, 190, 190),
                                      engine::TintTo::create(kCrossPulse, 255, 255, 255)}));
    }
    restoreAfterCapture();
    if (photoFrame().timeline) photoFrame().timeline->play("snapOut", false);
}

std::string DressUpScene::keepPhoto() {
    std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    std::string source = writable + kCaptureFile;
    // Binary mode keeps the bytes unchanged; newline translation on some platforms would damage
    // the picture data and its signature.
    std::ifstream in(source, std::ios::binary);
    // The extra parentheses around the first argument stop the line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed; the emptied buffer then fails the
    // PNG test, so both cases share one log message.
    if (!in.good() && !in.eof()) bytes.clear();
    if (!isPng(bytes)) {
        engine::logf(engine::LogPriority::Error, kGameLogTag, "photo not saved: '%s' is missing or not a picture",
                     source.c_str());
        return "";
    }
    std::string kept = engine::writeNewFile(writable + kAlbumFolder, "photo", ".png", bytes);
    if (kept.empty()) engine::logf(engine::LogPriority::Error, kGameLogTag, "photo not saved: the album could not take it");
    return kept;
}
