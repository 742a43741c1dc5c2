/*
 * Runs playSystemSound against a throwaway folder tree that holds just the sound file and player
 * program a case names. Each case builds a SoundEnvironment, fills it, makes the call and checks
 * both the result and the time taken. The environment variables are shared by the whole process,
 * so two of these environments must not be alive at once.
 */
#include "platform/system_sound.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Replaces PATH and the data folders while it lives.
struct SoundEnvironment {
  // The process id keeps test programs running at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("kel-sound-env-" + std::to_string(::getpid()));
  // Member initialisers run before the constructor body, so this copies PATH before it is
  // replaced.
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  SoundEnvironment() {
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/sounds/freedesktop/stereo");
    // PATH holds this folder alone, so players installed on the machine can't be found.
    setenv("PATH", (root / "bin").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
  }
  ~SoundEnvironment() {
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("XDG_DATA_DIRS");
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(root);
  }
  void addSound(const std::string& file) {
    // The lookup checks the file's existence and extension, so one byte of content is enough.
    std::ofstream(root / "share/sounds/freedesktop/stereo" / file) << "x";
  }
  void addPlayer(const std::string& name) {
    std::ofstream(root / "bin" / name) << "#!/bin/sh\nexit 0\n";
    // findExecutable accepts executable files only.
    fs::permissions(root / "bin" / name, fs::perms::owner_all);
  }
};

TEST(SystemSound, PlaysOnlyWhenTheAliasHasASoundFileAndAPlayerIsThere) {
  struct Case {
    const char* what;
    const char* sound;   // file put into the theme ("" none)
    const char* player;  // program put on PATH ("" none)
    const char* alias;
    bool played;
  };
  const Case cases[] = {
      {"sound and player", "dialog-warning.oga", "paplay", "SystemExclamation", true},
      {"no player", "dialog-warning.oga", "", "SystemExclamation", false},
      {"no sound file", "", "paplay", "SystemExclamation", false},
      {"unknown alias", "dialog-warning.oga", "paplay", "NoSuchAlias", false},
      {"aplay plays wave files", "dialog-warning.wav", "aplay", "SystemExclamation", true},
      {"aplay does not play ogg", "dialog-warning.oga", "aplay", "SystemExclamation", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew per case, so files of one case can't satisfy the next.
    SoundEnvironment env;
    if (*c.sound) env.addSound(c.sound);
    if (*c.player) env.addPlayer(c.player);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(playSystemSound(c.alias), c.played);
    EXPECT_LT(clock.elapsed(), 2000);  // never waits for the sound
  }
}

}  // namespace
}  // namespace platform
