#pragma once
// The system's fonts: their configuration (fontconfig), read before the first text is drawn.
namespace platform {

// Reads the system's font configuration as fontconfig's own start does (the file it names, or
// FONTCONFIG_FILE, with every file that includes) and makes it the one in use. fontconfig's own
// start also reads every configuration file that is available but not enabled, only for the
// descriptions configuration tools list: a third of its start, never needed to draw. Call it
// before text is drawn; one in use already is replaced by this equal one, safely from any
// thread. False, and fontconfig starts by itself when first asked, when the configuration
// cannot be read or names no cache folder (fontconfig's start then chooses one).
bool loadFontConfiguration();

// For a program whose first text comes after other work (reading its input, asking the print
// scheduler): reads the font configuration and Qt's list of the system's fonts on a thread of
// its own meanwhile. The application object must exist.
void prepareFontsInBackground();
// The same begun before the application object exists: reads the font configuration on a
// thread of its own while Qt starts; prepareFontsInBackground, once the application object
// exists, then reads Qt's font list after it instead of reading the configuration again.
void prepareFontConfigurationInBackground();
// Returns once the fonts prepared in the background are ready (at once when none are being
// prepared). Whatever measures or draws text first calls it (the report engine does), so that
// it does not read the fonts a second time; a program calls it before it ends, so that the
// thread ends first.
void awaitFonts();

}  // namespace platform
