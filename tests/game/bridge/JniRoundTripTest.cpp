// The Java half for real: a JVM in this process runs the ad and app activity
// classes and the message sender, reached through the engine's JNI Java side.
#include <gtest/gtest.h>

#include <memory>

#include "bridge/AdHelper.h"
#include "bridge/NDKHelper.h"
#include "core/SettingsKeys.h"
#include "engine/platform/JniJavaSide.h"
#include "engine/scene/Layer.h"
#include "game/startup/GameBoot.h"
#include "hosts/android/AndroidEntry.h"
#include "startup/AppDelegate.h"

// The JVM handles its own faults with signals; the leak check cannot see
// through its heap.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace {

int queryInt(engine::JavaSide& java, const char* classPath, const char* method) {
    engine::MethodInfo info;
    if (!java.getStaticMethodInfo(info, classPath, method, "()I")) return -1;
    return java.callStaticInt(info);
}

}  // namespace

TEST(JniRoundTrip, NativeCallsReachTheJavaClassesAndJavaThreadsReachTheSettings) {
    JavaVM_* vm = engine::JniJavaSide::createJavaVm(CLINIC_JAVA_JAR);
    ASSERT_NE(vm, nullptr);
    ASSERT_TRUE(registerClinicNatives(vm));

    GameContext game;
    engine::JavaSide& java = game.context.setService<engine::JavaSide>(std::make_unique<engine::JniJavaSide>(vm));
    MessageInbox::attach();
    Device_Resosultion_Height = 1000;

    // The ad network has a banner of 120 pixels ready.
    engine::MethodInfo setBanner;
    ASSERT_TRUE(java.getStaticMethodInfo(setBanner, ClassName, "setBanner", "(ZI)V"));
    java.callStaticVoid(setBanner, {true, 120});

    // Native to Java: the banner routine shows it (the Java side then reports
    // its height from a thread of its own) and squeezes the layer.
    engine::Layer* layer = engine::Layer::create();
    layer->retain();
    AppDelegate::GetBannerHeight(layer);
    EXPECT_EQ(queryInt(java, ClassName, "bannerRequests"), 1);
    EXPECT_TRUE(AdHelper::BannerAdVisibility());
    EXPECT_EQ(AdHelper::Get_Banner_Height(), 120);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.88f);
    layer->release();

    AdHelper::ShowInterstitialAd();
    AdHelper::requestReview();
    EXPECT_EQ(queryInt(java, ClassName, "interstitialRequests"), 1);
    EXPECT_EQ(queryInt(java, kAppActivityClass, "reviewRequests"), 1);

    // Java to native, from a Java thread: handled at the next frame.
    engine::MethodInfo send;
    ASSERT_TRUE(java.getStaticMethodInfo(send, "co/vostrel/tamberlind/AndroidNDKHelper", "sendFromThread",
                                         "(Ljava/lang/String;)V"));
    java.callStaticVoid(
        send, {std::string(R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":"22"}})")});
    EXPECT_FALSE(game.store.hasKey(keys::adData));
    EXPECT_FALSE(game.store.hasKey(keys::video22Viewed));
    game.tick();
    EXPECT_EQ(game.store.getIntegerForKey(keys::adData), 120);
    EXPECT_TRUE(game.store.getBoolForKey(keys::scaleY));
    EXPECT_TRUE(game.store.getBoolForKey(keys::video22Viewed));
}
