#pragma once
// Every key the game keeps in the settings store, in one place. The texts are
// the stored keys and must never change (old installs keep their values under
// them), spelling included. Each constant has the name of its key.
namespace keys {

// ---- boot defaults (rewritten at every launch by the boot scene) ----
inline constexpr const char* scaleY = "scaleY";                // bool: a banner height was reported
inline constexpr const char* adData = "adData";                // int: banner height in screen pixels
inline constexpr const char* soundState = "soundState";        // bool: the sound switch
inline constexpr const char* effectState = "effectState";      // bool: copied, never consulted
inline constexpr const char* firstStart = "firstStart";        // bool: written only
inline constexpr const char* touchState = "touchState";        // bool: the touch gate
inline constexpr const char* bannerAllowed = "bannerAllowed";  // bool
inline constexpr const char* useCase = "useCase";              // int: promotion rule
inline constexpr const char* load = "load";                    // int: promotion rule
inline constexpr const char* show = "show";                    // int: promotion rule

// ---- application start ----
inline constexpr const char* isAdLoaded = "isAdLoaded";        // bool: written only
inline constexpr const char* unityAdLoaded = "unityAdLoaded";  // bool: ad-bridge state
inline constexpr const char* IsOneTime = "IsOneTime";          // bool: first launch recorded
inline constexpr const char* FirstHour = "FirstHour";          // int: local year since 1900 (not an hour)
inline constexpr const char* FirstDate = "FirstDate";          // int: local day of the year, 0..365
inline constexpr const char* FirstMail = "FirstMail";          // int: 1 once the review was asked for

// ---- promotion cache (reset by the loading scene) ----
inline constexpr const char* rulesMetaResponce = "rulesMetaResponce";
inline constexpr const char* rulesExitMetaResponce = "rulesExitMetaResponce";
inline constexpr const char* exitImagePath = "exitImagePath";
inline constexpr const char* adImagePath = "adImagePath";
inline constexpr const char* newImagePath = "newImagePath";
inline constexpr const char* laodingImages = "laodingImages";
inline constexpr const char* downloadAdImageComplete = "downloadAdImageComplete";
inline constexpr const char* downloadExitImageComplete = "downloadExitImageComplete";
inline constexpr const char* downloadThumbImageComplete = "downloadThumbImageComplete";

// ---- title scene and promotion layer ----
inline constexpr const char* firstLoad = "firstLoad";
inline constexpr const char* isOnMain = "isOnMain";
inline constexpr const char* isAdShowing = "isAdShowing";
inline constexpr const char* isOnLoading = "isOnLoading";  // nothing writes it

// ---- scene hand-over ----
inline constexpr const char* city = "city";    // int: the area, written only
inline constexpr const char* level = "level";  // int: the chosen hut, 0..4
inline constexpr const char* charS = "charS";  // int: the chosen patient, 1..3 (0: none yet)

// ---- ad-bridge video state, written from Java messages ----
inline constexpr const char* video10Viewed = "video10Viewed";
inline constexpr const char* video11Viewed = "video11Viewed";
inline constexpr const char* video12Viewed = "video12Viewed";
inline constexpr const char* video13Viewed = "video13Viewed";
inline constexpr const char* video20Viewed = "video20Viewed";
inline constexpr const char* video21Viewed = "video21Viewed";
inline constexpr const char* video22Viewed = "video22Viewed";
inline constexpr const char* video23Viewed = "video23Viewed";
inline constexpr const char* video30Viewed = "video30Viewed";
inline constexpr const char* video31Viewed = "video31Viewed";
inline constexpr const char* video32Viewed = "video32Viewed";
inline constexpr const char* video33Viewed = "video33Viewed";

/// The video keys with the ad code that sets each one.
struct VideoKey {
    int code;
    const char* key;
};
inline constexpr VideoKey kVideoKeys[] = {
    {10, video10Viewed}, {11, video11Viewed}, {12, video12Viewed}, {13, video13Viewed},
    {20, video20Viewed}, {21, video21Viewed}, {22, video22Viewed}, {23, video23Viewed},
    {30, video30Viewed}, {31, video31Viewed}, {32, video32Viewed}, {33, video33Viewed},
};

/// The text the promotion cache holds when it has no data.
inline constexpr const char* kNoData = "NULL";

}  // namespace keys
