#pragma once
// The exported JNI functions of the game's native library, and what a host
// that embeds its own JVM needs to reach them.
struct JavaVM_;

/// The VM handed over when the library was loaded (JNI_OnLoad); null before,
/// or when the natives were registered on an embedded VM instead.
JavaVM_* androidJavaVm();

/// Binds AndroidNDKHelper.CPPNativeCallHandler to the message entry on `vm`,
/// for a JVM that did not load this code as a library (a test, a desktop
/// host). False (logged) when the class is not on the VM's class path.
bool registerClinicNatives(JavaVM_* vm);
