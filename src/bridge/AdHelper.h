#pragma once
// Static calls into the Java half (engine thread). Each looks the Java method
// up by name and signature on the installed engine::JavaSide and skips the call
// when the lookup fails (or no Java side is installed): a query then yields 0
// or false, so a missing banner API leaves every layer unsqueezed.

/// JNI class path of the ad activity class (the banner and interstitial calls).
extern const char* ClassName;
/// JNI class path of the app activity class (the review request).
inline constexpr const char* kAppActivityClass = "co/vostrel/tamberlind/ClinicActivity";

class AdHelper {
public:
    /// "ShowInterstitialAd" "()V": asks for an interstitial; the Java side
    /// decides whether one shows.
    static void ShowInterstitialAd();
    /// "ShowBanner" "()V".
    static void ShowBannerAd();
    /// "GetBannerHeight" "()I": the banner height in screen pixels (0 when the
    /// lookup fails). The value is the Java side's: callers check its range.
    static int Get_Banner_Height();
    /// "BannerVisibility" "()Z": the banner is visible.
    static bool BannerAdVisibility();
    /// "BannerLoadStatus" "()Z": a banner is loaded.
    static bool ISBannerLoaded();
    /// "requestReview" "()V" on the app activity class.
    static void requestReview();
};
