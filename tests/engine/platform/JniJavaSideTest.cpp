/*
 * Runs the JNI bridge against a real Java VM and a small probe class. Each test gets its own
 * bridge object, looks methods up through the fixture and calls them with the resulting
 * MethodInfo. The failure tests end with a call or lookup that must work, since an error left
 * behind in the VM would spoil later use.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TestKit.h"
#include "engine/platform/JniJavaSide.h"

using namespace engine;

namespace {

constexpr const char* kProbe = "clinictest/JniProbe";

class JniJavaSideTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies can use
    // the bridge without a null check.
    void SetUp() override {
        if (!JniJavaSide::isAvailable()) GTEST_SKIP() << "built without JNI";
        JavaVM_* vm = JniJavaSide::createJavaVm(JNI_PROBE_CLASS_PATH, {"-Xss2m"});
        if (!vm) GTEST_SKIP() << "no Java VM could be created";
        java = std::make_unique<JniJavaSide>(vm);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // lookup the caller still gets the info and goes on.
    MethodInfo lookup(const char* method, const char* signature) {
        MethodInfo info;
        EXPECT_TRUE(java->getStaticMethodInfo(info, kProbe, method, signature)) << method;
        return info;
    }
    std::unique_ptr<JniJavaSide> java;
};

TEST_F(JniJavaSideTest, StaticCallsMakeTheRoundTrip) {
    MethodInfo pokes = lookup("pokes", "()I");
    // Counts from a starting value, so pokes made earlier in the same VM do not matter.
    int before = java->callStaticInt(pokes);
    MethodInfo poke = lookup("poke", "()V");
    java->callStaticVoid(poke);
    java->callStaticVoid(poke);
    EXPECT_EQ(java->callStaticInt(pokes), before + 2);
    EXPECT_EQ(java->callStaticInt(lookup("add", "(II)I"), {40, 2}), 42);
    MethodInfo remember = lookup("remember", "(Ljava/lang/String;Z)Z");
    EXPECT_TRUE(java->callStaticBool(remember, {std::string("hello"), true}));
    EXPECT_FALSE(java->callStaticBool(remember, {std::string("hi"), true}));
    // The length of "hi", the string passed last, shows that the text itself reached Java.
    EXPECT_EQ(java->callStaticInt(lookup("lastLength", "()I")), 2);
}

TEST_F(JniJavaSideTest, MissingClassesAndMethodsFailTheLookup) {
    LogCapture logs;
    MethodInfo info;
    EXPECT_FALSE(java->getStaticMethodInfo(info, "clinictest/Nothing", "poke", "()V"));
    EXPECT_FALSE(java->getStaticMethodInfo(info, kProbe, "poke", "()I")) << "wrong signature";
    EXPECT_FALSE(java->getStaticMethodInfo(info, kProbe, "GetBannerHeight", "()I"));
    EXPECT_FALSE(info.valid);
    EXPECT_EQ(java->callStaticInt(info), 0);
    // A failed JNI lookup leaves a Java exception pending, which must be cleared before the next
    // lookup can work.
    EXPECT_TRUE(java->getStaticMethodInfo(info, kProbe, "pokes", "()I")) << "the VM is still usable";
}

TEST_F(JniJavaSideTest, AJavaExceptionIsClearedAndTheCallYieldsZero) {
    LogCapture logs;
    EXPECT_EQ(java->callStaticInt(lookup("boom", "()I")), 0);
    EXPECT_EQ(logs.count("threw"), 1u);
    EXPECT_EQ(java->callStaticInt(lookup("add", "(II)I"), {1, 1}), 2) << "no exception left pending";
}

TEST_F(JniJavaSideTest, AnotherThreadIsAttachedOnItsFirstCall) {
    // Looked up on this thread but used on another: a JNI environment belongs to one thread, so
    // the bridge cannot reuse this thread's.
    MethodInfo add = lookup("add", "(II)I");
    int result = 0;
    std::thread other([&] { result = java->callStaticInt(add, {20, 22}); });
    // The join must come before the read of result, which the other thread writes by reference.
    other.join();
    EXPECT_EQ(result, 42);
}

}  // namespace
