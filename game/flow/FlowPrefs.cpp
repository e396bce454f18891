#include "game/flow/FlowPrefs.h"

#include "engine/store/Prefs.h"
#include "engine/ui/Toggle.h"

namespace sw {

void restoreToggle(Toggle* toggle, std::string_view key) {
    if (!toggle) return;
    // Two reads with opposite defaults: an absent key is "on", and a stored value that is
    // neither word (say "True") leaves the level's own state alone.
    if (Prefs::getString(key, "true") == "true")
        toggle->setIsOn(true);
    else if (Prefs::getString(key, "false") == "false")
        toggle->setIsOn(false);
}

void storeSwitch(std::string_view key, bool on) {
    Prefs::setString(key, on ? "true" : "false");
}

} // namespace sw
