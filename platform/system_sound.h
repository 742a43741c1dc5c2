#pragma once
// System sounds by alias, as the platform's sound scheme plays them. A sound is played
// asynchronously by the desktop's sound player; where there is no sound file for the alias or
// no player, nothing is played. Nothing here ever waits for the sound.
#include <string>
#include <string_view>

namespace platform {

// The freedesktop sound-theme name an alias ("SystemExclamation", "SystemHand",
// "SystemAsterisk", "SystemQuestion", "SystemDefault") plays; "" for an alias without one.
std::string_view soundThemeName(std::string_view alias);

// Starts playing the alias's sound and returns at once: true when a player was started. The
// sound file is looked for as sounds/freedesktop/stereo/<name>.{oga,ogg,wav} under
// $XDG_DATA_HOME and each folder of $XDG_DATA_DIRS; the player is the first of paplay, pw-play
// and (for .wav only) aplay found on $PATH.
bool playSystemSound(std::string_view alias);

// The default beep (the display's bell); nothing where the display has none.
void messageBeep();

}  // namespace platform
