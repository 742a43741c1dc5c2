#pragma once
// The tablet sequence that puts the signing screen up: the tablet on, its logical area mapped to
// the screen, the start picture shown, a signing window and the OK and CLEAR touch areas. The
// tablet signature program and the signature-capture control both run it; they differ only in
// the fields below.
#include <cstdint>

#include "components/tablet/tablet_control.h"

namespace tablet {

struct SigningScreen {
  int32_t signingLeft = 18;          // left edge of the signing window on the screen
  bool switchOffFirst = false;       // turn the tablet off before turning it on
  bool switchOnBeforeClear = false;  // turn it on again just before the signature is cleared
};

void ShowSigningScreen(TabletControl& t, const SigningScreen& screen, int32_t startPicture);

}  // namespace tablet
