/*
 * Runs displayKind and requireDisplay under chosen environment settings and compares the answers
 * and the error output. Each test changes the variables through a DisplayEnvironment, whose
 * destructor restores them when the test ends. This works because displayKind reads the
 * environment anew at each call.
 */
#include "platform/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using platform::DisplayKind;

// Sets the three variables for one case and puts back what the test process had.
class DisplayEnvironment {
 public:
  DisplayEnvironment() {
    // The values are copied because later setenv calls may invalidate getenv's pointers. An unset
    // variable leaves its slot without a value, which keeps it distinct from one set to empty.
    for (int i = 0; i < 3; ++i)
      if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
  }
  ~DisplayEnvironment() {
    for (int i = 0; i < 3; ++i) set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // A null argument removes the variable, while "" sets it to an empty value; the cases need both.
  void apply(const char* platform, const char* display, const char* wayland) {
    set("QT_QPA_PLATFORM", platform);
    set("DISPLAY", display);
    set("WAYLAND_DISPLAY", wayland);
  }

 private:
  static void set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // The order matches saved_, since one index serves both arrays.
  static constexpr const char* kNames[3] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  std::optional<std::string> saved_[3];
};

// In the ";" case both entries are empty and are skipped, so the answer is None; a list that is
// not empty never falls back to looking at DISPLAY alone.
TEST(Display, TheKindFollowsThePlatformAndTheDisplayItNeeds) {
  struct Case {
    const char* platform;  // nullptr: not set
    const char* display;
    const char* wayland;
    DisplayKind kind;
  } cases[] = {
      {nullptr, nullptr, nullptr, DisplayKind::None},
      {nullptr, "", "", DisplayKind::None},  // set but empty is no display
      {nullptr, ":0", nullptr, DisplayKind::Screen},
      {nullptr, nullptr, "wayland-0", DisplayKind::Screen},
      {"", nullptr, nullptr, DisplayKind::None},
      {"xcb", nullptr, "wayland-0", DisplayKind::None},  // xcb needs DISPLAY itself
      {"xcb", ":1", nullptr, DisplayKind::Screen},
      {"wayland", ":1", nullptr, DisplayKind::None},
      {"wayland-egl", nullptr, "wayland-0", DisplayKind::Screen},
      {"offscreen", nullptr, nullptr, DisplayKind::Hidden},
      {"offscreen:fontengine=freetype", ":0", nullptr, DisplayKind::Hidden},
      {"minimal", nullptr, nullptr, DisplayKind::Hidden},
      {"vnc", nullptr, nullptr, DisplayKind::Screen},
      {"linuxfb", nullptr, nullptr, DisplayKind::Screen},
      // A list is tried in turn: the first platform that can start decides.
      {"xcb;offscreen", nullptr, nullptr, DisplayKind::Hidden},
      {"xcb;offscreen", ":0", nullptr, DisplayKind::Screen},
      {"wayland;xcb", nullptr, nullptr, DisplayKind::None},
      {";", nullptr, nullptr, DisplayKind::None},
  };
  DisplayEnvironment env;
  for (const auto& c : cases) {
    env.apply(c.platform, c.display, c.wayland);
    EXPECT_EQ(platform::displayKind(), c.kind)
        << (c.platform ? c.platform : "(unset)") << " DISPLAY=" << (c.display ? c.display : "-")
        << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "-");
  }
}

TEST(Display, AProgramWithoutOneSaysSoInOneLine) {
  DisplayEnvironment env;
  env.apply(nullptr, nullptr, nullptr);
  // GoogleTest permits one stderr capture at a time, so each is collected before the next begins.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::requireDisplay("Tresk"));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("Tresk: needs a display", 0), 0u) << said;
  // The first newline is also the last character, which proves that exactly one line was written.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;

  // A hidden platform counts as able to start: the call succeeds and prints nothing.
  env.apply("offscreen", nullptr, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(platform::requireDisplay("Tresk"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
