#pragma once
// The store addresses the title scene and its promotion layer open, in one
// place. An app id that comes from outside (the settings the Java side writes)
// only ever becomes the value of the address's fixed "id" parameter, and only
// when it has the shape of an Android package name, so it cannot add a path,
// a query or a fragment to the address.
#include <string>
#include <string_view>

namespace storelinks {

/// The store's developer page of the studio (the more-games button).
inline constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=Clinic+Games";
/// The store's app-details address; the app id follows it.
inline constexpr const char* kAppDetails = "https://play.google.com/store/apps/details?id=";

/// True when `id` looks like an Android package name: at most 255 characters,
/// at least two parts separated by single dots, each part an ASCII letter
/// followed by ASCII letters, digits or underscores.
bool isAppId(std::string_view id);

/// The app-details address of `id`, or "" (open nothing) when `id` is not an
/// app id by isAppId.
std::string appPage(std::string_view id);

/// The rate button's address: the app-details address with an empty id, as
/// the exit popup has always opened it.
std::string ratePage();

/// Opens the app-details page of `id` through the application's URL opening.
/// Returns false, opening nothing, when `id` is not an app id (logged once per
/// call, with the id cut to 64 characters).
bool openAppPage(std::string_view id);

}  // namespace storelinks
