#pragma once
// Device switches the game flips. They act on the current context's services.
namespace engine {

class Device {
public:
    /// Turns the accelerometer on or off. Harmless here: no host has a sensor,
    /// so acceleration listeners receive nothing either way. Without a current
    /// context it does nothing.
    static void setAccelerometerEnabled(bool on);
    static bool isAccelerometerEnabled();
};

}  // namespace engine
