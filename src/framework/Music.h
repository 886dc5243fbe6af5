#pragma once
// The sound front end of every scene: effects, background music and the sound
// on/off button. A plain class (no virtual operations); scenes get it through
// loadAd.
//
// The sound switch ("soundState") governs the background music only: off sets
// the music volume to 0 (music keeps playing silently) and stops
// playbackGroundMusic from starting any; effects play either way.
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Layer;
class Menu;
class MenuItemImage;
class Ref;
}  // namespace engine

class Music {
public:
    /// Reads "soundState" and "effectState" (absent: false) and sets the music
    /// volume to 1.0 when the sound is on, 0.0 when it is off.
    Music();

    /// Plays `file` once or looped, at pitch 1, pan 0, gain 1, whatever the
    /// sound switch says.
    void playEffect(const std::string& file, bool loop);
    void stopAllEffect();
    /// Starts `file` as looping music when the sound is on; otherwise nothing.
    void playbackGroundMusic(const std::string& file);

    /// addSoundButton({x, y}, layer).
    void addSoundButton(float x, float y, engine::Layer* layer);
    /// Makes the sound button ("soundOn.png" or "soundOff.png" by the sound
    /// flag, both pictures the same) at `position`, in a menu of its own at
    /// (0, 0) added to `layer` at z-order 2. Call once per object.
    void addSoundButton(engine::Vec2 position, engine::Layer* layer);
    /// The button's call-back: toggleSound when `sender` is this object's
    /// sound button, else nothing.
    void menuSoundCallback(engine::Ref* sender);
    /// Pulses the button (scale 0.8 and back to 1.0, 0.2 s each, eased cubic
    /// in-out) whatever the touch gate says and, only while it is open, flips
    /// the sound switch: the stored "soundState", the flag, the music volume
    /// and the button's pictures.
    void toggleSound();
    /// Show / hide (and enable / disable) the sound menu; nothing without one.
    void showSoundBtn();
    void hideSoundBtn();

    bool isSoundOn() const { return sound_; }
    engine::MenuItemImage* getSoundButton() const { return soundButton_; }
    engine::Menu* getSoundMenu() const { return soundMenu_; }

private:
    bool sound_ = false;
    bool effect_ = false;  // copied from "effectState"; nothing consults it
    engine::MenuItemImage* soundButton_ = nullptr;  // owned by the scene graph
    engine::Menu* soundMenu_ = nullptr;
};
