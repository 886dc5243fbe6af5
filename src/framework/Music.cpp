/*
 * Keeps one on/off switch in step in four places: the member flag, the stored setting, the
 * engine's music volume and the button's picture. The constructor loads the flag and sets the
 * volume; after that toggleSound is what changes them, and playbackGroundMusic consults the flag.
 * A button built by addSoundButton comes back to toggleSound through menuSoundCallback. The switch
 * works without a button too.
 */
#include "framework/Music.h"

#include "core/SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/action/Ease.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Menu.h"
#include "engine/storage/UserStore.h"

namespace {

engine::AudioEngine& audio() { return *engine::AudioEngine::getInstance(); }

const char* soundPicture(bool on) { return on ? "soundOn.png" : "soundOff.png"; }

}  // namespace

Music::Music() {
    engine::UserStore& store = *engine::UserStore::getInstance();
    // The settings are read here once, so a change stored later by another Music object does not
    // reach this object's flag.
    sound_ = store.getBoolForKey(keys::soundState);
    effect_ = store.getBoolForKey(keys::effectState);
    audio().setBackgroundMusicVolume(sound_ ? 1.0f : 0.0f);
}

void Music::playEffect(const std::string& file, bool loop) { audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f); }

void Music::stopAllEffect() { audio().stopAllEffects(); }

void Music::playbackGroundMusic(const std::string& file) {
    // Music asked for while the switch is off is not remembered: switching on later only raises
    // the volume, and this must be called again to start it.
    if (sound_) audio().playBackgroundMusic(file, true);
}

void Music::addSoundButton(float x, float y, engine::Layer* layer) { addSoundButton(engine::Vec2(x, y), layer); }

void Music::addSoundButton(engine::Vec2 position, engine::Layer* layer) {
    const char* picture = soundPicture(sound_);
    // The call-back holds a plain `this`, so this object must outlive the button.
    soundButton_ = engine::MenuItemImage::create(picture, picture,
                                                 [this](engine::Ref* sender) { menuSoundCallback(sender); });
    soundButton_->setPosition(position);
    soundButton_->setName("soundBtn");  // for scripts and tests
    soundMenu_ = engine::Menu::createWithItem(soundButton_);
    soundMenu_->setPosition(0, 0);
    if (layer) layer->addChild(soundMenu_, 2);
}

void Music::menuSoundCallback(engine::Ref* sender) {
    // The null test keeps a null sender from matching a soundButton_ that is still null.
    if (sender && sender == soundButton_) toggleSound();
}

void Music::toggleSound() {
    engine::UserStore& store = *engine::UserStore::getInstance();
    // A gate that was never stored counts as open.
    bool gateOpen = store.getBoolForKey(keys::touchState, true);
    if (soundButton_) {
        soundButton_->runAction(
            engine::Sequence::create({engine::EaseCubicInOut::create(engine::ScaleTo::create(0.2f, 0.8f)),
                                      engine::EaseCubicInOut::create(engine::ScaleTo::create(0.2f, 1.0f))}));
    }
    if (!gateOpen) return;
    sound_ = !sound_;
    store.setBoolForKey(keys::soundState, sound_);
    audio().setBackgroundMusicVolume(sound_ ? 1.0f : 0.0f);
    if (!soundButton_) return;
    const char* picture = soundPicture(sound_);
    soundButton_->setNormalImage(engine::Sprite::create(picture));
    soundButton_->setSelectedImage(engine::Sprite::create(picture));
}

void Music::showSoundBtn() {
    if (!soundMenu_) return;
    soundMenu_->setVisible(true);
    soundMenu_->setEnabled(true);
}

void Music::hideSoundBtn() {
    if (!soundMenu_) return;
    soundMenu_->setVisible(false);
    soundMenu_->setEnabled(false);
}
