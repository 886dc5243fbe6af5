#pragma once
// The native initialisation entry and the holder of the one application object.
class AppDelegate;

/// Called when the native library is loaded: logs one line under the tag
/// "main" and makes a new application object, which replaces the one held
/// before. The holder never goes empty: the new object is in place before the
/// old one is deleted, and when no new object can be made the old one stays.
void clinicNativeInit();

/// The application object the engine drives; null before clinicNativeInit().
AppDelegate* clinicApplication();

/// Deletes the application object (the end of a run; tests call it so that
/// nothing outlives them).
void clinicNativeShutdown();
