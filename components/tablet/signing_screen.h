#pragma once
// The tablet sequence that puts the signing screen up: the tablet on, its logical area mapped to
// the screen, the start picture shown, a signing window and the OK and CLEAR touch areas. The
// tablet signature program and the signature-capture control both run it; they differ only in
// the fields below. The two also share how the signature is written and how the screen is left.
#include <cstdint>
#include <string>

#include "components/tablet/tablet_control.h"

namespace tablet {

struct SigningScreen {
  int32_t signingLeft = 18;          // left edge of the signing window on the screen
  bool switchOffFirst = false;       // turn the tablet off before turning it on
  bool switchOnBeforeClear = false;  // turn it on again just before the signature is cleared
};

void ShowSigningScreen(TabletControl& t, const SigningScreen& screen, int32_t startPicture);

// Turns the tablet off and writes the signature to `path` as a 1500 x 500 JPEG (border 10,
// compression step 8, pen width 5). An older file at `path` is deleted first so it can never
// pass as the new image; true only when the write answered success and the file stands there.
bool WriteSignatureImage(TabletControl& t, const std::string& path);

// Leaves the tablet blank and off: on, screen cleared, capture mode 1, off.
void CloseSigningScreen(TabletControl& t);

}  // namespace tablet
