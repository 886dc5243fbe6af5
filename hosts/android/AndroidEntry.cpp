/*
 * Connects the Java helper class to the native message entry. Loading the library runs JNI_OnLoad,
 * which keeps the VM and starts the native side; a host with its own JVM calls
 * registerClinicNatives() instead, which binds the same exported function by hand and leaves the
 * kept VM untouched.
 */
#include "hosts/android/AndroidEntry.h"

#include <jni.h>

#include <string>

#include "bridge/NDKHelper.h"
#include "core/GameLog.h"
#include "startup/NativeInit.h"

namespace {

JavaVM* gVm = nullptr;

constexpr const char* kHelperClass = "co/vostrel/tamberlind/AndroidNDKHelper";

std::string toNative(JNIEnv* env, jstring text) {
    if (!text) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // A null here means the VM could not supply the characters, so there is nothing to release and
    // the text counts as empty.
    if (!chars) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_co_vostrel_tamberlind_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env, jclass,
                                                                                         jstring json) {
    CPPNativeCallHandler(toNative(env, json));
}

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    gVm = vm;
    clinicNativeInit();
    return JNI_VERSION_1_6;
}

}  // extern "C"

JavaVM_* androidJavaVm() { return gVm; }

bool registerClinicNatives(JavaVM_* vm) {
    JNIEnv* env = nullptr;
    if (!vm) return false;
    // GetEnv succeeds only on a thread the VM already knows; any other thread is attached first to
    // get its env.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK &&
        vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        gameLog("cannot attach to the Java VM to register the message entry");
        return false;
    }
    jclass helper = env->FindClass(kHelperClass);
    if (!helper) {
        // A failed lookup leaves a Java exception pending, which must be cleared before further
        // JNI calls.
        env->ExceptionClear();
        gameLog("class %s not found: message entry not registered", kHelperClass);
        return false;
    }
    // The signature means one String argument and no result, and must match the Java declaration.
    JNINativeMethod method{const_cast<char*>("CPPNativeCallHandler"), const_cast<char*>("(Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&Java_co_vostrel_tamberlind_AndroidNDKHelper_CPPNativeCallHandler)};
    bool ok = env->RegisterNatives(helper, &method, 1) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
        gameLog("registering the message entry on %s failed", kHelperClass);
    }
    env->DeleteLocalRef(helper);
    return ok;
}
