#pragma once

#include <string>

// The pages the game opens, settings of the build kept in one place.
namespace Links {

// The game's id in the stores. A desktop's id needs three parts: there the menu entry, the icon
// and the AppStream file are named game.tenfold.Tenfold (TENFOLD_APP_ID in the build).
inline constexpr const char* APPLICATION_IDENTIFIER = "game.tenfold";
inline constexpr const char* PRIVACY_POLICY = "https://tenfold.game/privacy";

// The game's page in the store. A phone opens a market:// link in the store itself; a desktop
// has nothing that opens one, so there it is the store's web page.
std::string StorePage();

// Opens a page in the system's handler. One that the system cannot open is logged the first time
// only, so a player who keeps pressing fills no log; nothing else happens.
bool Open(const std::string& url);
// A new start of the game tells again of a page that still does not open.
void ForgetFailures();

}  // namespace Links
