/*
 * Forwards ad and review requests to static Java methods through one shared lookup step. The
 * public methods choose a class path and a method name, callVoid and callBool add the signature,
 * and lookUp fills a MethodInfo that lives on the stack for that one call. Nothing is kept between
 * calls, so each one looks its method up again.
 */
#include "bridge/AdHelper.h"

#include "engine/platform/JavaSide.h"

// The pointer itself is not const, which gives it the external linkage that the header's extern
// declaration needs.
const char* ClassName = "co/vostrel/tamberlind/AdsActivity";

namespace {

// The looked-up method, or null when it (or the Java side) is missing.
engine::JavaSide* lookUp(engine::MethodInfo& info, const char* classPath, const char* method,
                         const char* signature) {
    engine::JavaSide* java = engine::JavaSide::get();
    if (!java || !java->getStaticMethodInfo(info, classPath, method, signature)) return nullptr;
    return java;
}

void callVoid(const char* classPath, const char* method) {
    engine::MethodInfo info;
    if (engine::JavaSide* java = lookUp(info, classPath, method, "()V")) java->callStaticVoid(info);
}

bool callBool(const char* classPath, const char* method) {
    engine::MethodInfo info;
    engine::JavaSide* java = lookUp(info, classPath, method, "()Z");
    // The && stops before the call when the lookup gave null, so that case yields false.
    return java && java->callStaticBool(info);
}

}  // namespace

void AdHelper::ShowInterstitialAd() { callVoid(ClassName, "ShowInterstitialAd"); }

void AdHelper::ShowBannerAd() { callVoid(ClassName, "ShowBanner"); }

int AdHelper::Get_Banner_Height() {
    engine::MethodInfo info;
    engine::JavaSide* java = lookUp(info, ClassName, "GetBannerHeight", "()I");
    return java ? java->callStaticInt(info) : 0;
}

bool AdHelper::BannerAdVisibility() { return callBool(ClassName, "BannerVisibility"); }

bool AdHelper::ISBannerLoaded() { return callBool(ClassName, "BannerLoadStatus"); }

void AdHelper::requestReview() { callVoid(kAppActivityClass, "requestReview"); }
