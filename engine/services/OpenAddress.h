#pragma once
#include "engine/core/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace sw {

/// Longest address the game will open, characters.
inline constexpr std::size_t kMaxWebAddressLength = 2048;

/// Checks that `address` is a plain web address: `http://` or `https://` (scheme in any
/// case), a host without user info, an optional port, then only URL characters (RFC 3986
/// unreserved, reserved and %XX escapes): no spaces, control or non-ASCII characters.
Status checkWebAddress(std::string_view address);

/// How an open request ended.
enum class OpenOutcome {
    Opened,   ///< handed to the opener program
    Headless, ///< no display (or a scenario run): logged, not opened
    Refused,  ///< not a web address we open, or none configured (logged)
    Failed,   ///< the opener program could not be started (logged)
};

/// Opens a web address in the desktop's browser: the opener program (xdg-open) started with
/// the address as its one argument, never through a shell. Logs "open-address: ADDRESS".
OpenOutcome openAddress(std::string_view address);
/// Opens the game's store page from the settings (refused when none is set).
OpenOutcome openStorePage();
/// Opens the more-games page from the settings (refused when none is set).
OpenOutcome openMoreGames();

/// The program that opens addresses, looked up on PATH when it has no '/' (default xdg-open).
void setAddressOpener(std::string program);
/// Forces headless (true) or display (false) behaviour; nullopt: headless when neither
/// DISPLAY nor WAYLAND_DISPLAY is set. Returns the setting it replaces.
std::optional<bool> setOpenAddressHeadless(std::optional<bool> headless);
/// Whether an open request would only be logged now.
bool openAddressHeadless();
/// Waits for every opener started so far to exit (tests); returns how many were waited for.
int waitForAddressOpeners();

} // namespace sw
