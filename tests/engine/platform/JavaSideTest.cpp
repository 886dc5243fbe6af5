/*
 * Exercises an in-process substitute for calls into Java, then the JSON and conversion rules of
 * the values passed through it. A test first looks a static method up by class path, name and
 * signature, which fills a MethodInfo, and then makes the call with that. Return values are
 * scripted by method name beforehand, and accepted calls end up in a log the tests read back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestKit.h"
#include "engine/base/Context.h"
#include "engine/platform/InProcessJavaSide.h"
#include "engine/platform/Value.h"

using namespace engine;

namespace {

constexpr const char* kAds = "co/example/app/AdActivity";

TEST(InProcessJavaSideTest, CallsAreLoggedAndReturnTheirScriptedValues) {
    Context ctx;
    // The cast below is sound only because this line installs an InProcessJavaSide as the service
    // that JavaSide::get() then finds.
    ctx.setService<JavaSide>(std::make_unique<InProcessJavaSide>());
    auto& java = static_cast<InProcessJavaSide&>(*JavaSide::get());
    java.setReturn("GetBannerHeight", 150);
    java.setReturn("BannerVisibility", true);
    std::vector<std::string> observed;
    java.setObserver([&](const InProcessJavaSide::Call& c) { observed.push_back(c.method); });

    MethodInfo info;
    ASSERT_TRUE(java.getStaticMethodInfo(info, kAds, "GetBannerHeight", "()I"));
    EXPECT_EQ(java.callStaticInt(info), 150);
    ASSERT_TRUE(java.getStaticMethodInfo(info, kAds, "BannerVisibility", "()Z"));
    EXPECT_TRUE(java.callStaticBool(info));
    ASSERT_TRUE(java.getStaticMethodInfo(info, kAds, "BannerLoadStatus", "()Z"));
    EXPECT_FALSE(java.callStaticBool(info)) << "unscripted queries yield false";
    ASSERT_TRUE(java.getStaticMethodInfo(info, kAds, "open", "(ILjava/lang/String;Z)V"));
    java.callStaticVoid(info, {3, std::string("id"), true});

    // Four lookups and four calls were made, so a count of 4 shows that lookups are not logged as
    // calls.
    ASSERT_EQ(java.calls().size(), 4u);
    const auto& last = java.calls().back();
    EXPECT_EQ(last.classPath, kAds);
    EXPECT_EQ(last.signature, "(ILjava/lang/String;Z)V");
    EXPECT_EQ(describeJavaArgs(last.args), "(3, \"id\", true)");
    EXPECT_EQ(observed, (std::vector<std::string>{"GetBannerHeight", "BannerVisibility", "BannerLoadStatus", "open"}));
}

TEST(InProcessJavaSideTest, FailedLookupsAndMisfitCallsMakeNoCall) {
    InProcessJavaSide java;
    java.setMissing("GetBannerHeight");
    java.setClassMissing("co/example/app/AppActivity");
    // With a value scripted and the name not marked missing, the ShowBanner rows below can fail
    // only through their signatures.
    java.setReturn("ShowBanner", 1);
    struct Row {
        const char* classPath;
        const char* method;
        const char* signature;
    };
    const Row missing[] = {
        {kAds, "GetBannerHeight", "()I"},
        {"co/example/app/AppActivity", "requestReview", "()V"},
        {kAds, "ShowBanner", "()J"},  // a return type the bridge cannot call
        {kAds, "ShowBanner", "(I"},
        {kAds, "", "()V"},
    };
    for (const Row& r : missing) {
        MethodInfo info;
        EXPECT_FALSE(java.getStaticMethodInfo(info, r.classPath, r.method, r.signature)) << r.method << r.signature;
        EXPECT_FALSE(info.valid);
        EXPECT_EQ(java.callStaticInt(info), 0) << "a call on a failed lookup yields 0";
    }
    EXPECT_EQ(java.failedLookups().size(), 5u);

    // The capture starts after the failed lookups, so the 3 lines counted below come from the
    // calls alone: a string where (I) wants an int, no argument at all, and a good argument with
    // the wrong return type.
    LogCapture logs;
    MethodInfo info;
    ASSERT_TRUE(java.getStaticMethodInfo(info, kAds, "ShowBanner", "(I)V"));
    java.callStaticVoid(info, {std::string("not an int")});
    java.callStaticVoid(info);
    EXPECT_EQ(java.callStaticInt(info, {1}), 0) << "the signature returns void";
    EXPECT_TRUE(java.calls().empty());
    EXPECT_EQ(logs.count("does not fit"), 3u);

    // Passing false withdraws the earlier mark, so the same lookup now succeeds.
    java.setMissing("GetBannerHeight", false);
    EXPECT_TRUE(java.getStaticMethodInfo(info, kAds, "GetBannerHeight", "()I"));
}

TEST(ValueMapTest, SerialisesToCompactJson) {
    struct Row {
        ValueMap map;
        std::string json;
    };
    // Keys come out sorted whatever the insertion order: b, a, c, d is written as a, b, c, d. JSON
    // has no NaN, so it becomes null.
    const Row rows[] = {
        {{}, "{}"},
        {{{"bundleid", "loadADMob"}}, R"({"bundleid":"loadADMob"})"},
        {{{"b", true}, {"a", 2}, {"c", 0.5}, {"d", std::string("q\"uote")}}, R"({"a":2,"b":true,"c":0.5,"d":"q\"uote"})"},
        {{{"x", std::nan("")}}, R"({"x":null})"},
    };
    for (const Row& r : rows) EXPECT_EQ(toJson(r.map), r.json);
    EXPECT_EQ(Value("150").asInt(), 150);
    // The fraction is cut off, not rounded, which would give 3.
    EXPECT_EQ(Value(2.9).asInt(), 2);
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_FALSE(Value("abc").asBool());
}

}  // namespace
