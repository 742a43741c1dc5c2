#pragma once
// The TT8810 tests' pad: the stand-in of the pad library installed in a temporary prefix under
// the folder registered for the library's COM class, and bound there.
#include <gtest/gtest.h>

#include <memory>

#include "components/padcom8800/pad_library.h"
#include "pinpad/core/base/library_class.h"
#include "platform/clock.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::tt8810 {

inline constexpr const char* kInstalledFolder = "C:\\Program Files\\Keystrel\\";

class Tt8810PadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::RegisterServerFolder(CLSID_PINPad, kInstalledFolder);
    library_ = std::make_unique<padcom::PadLibrary>(0, CLSID_PINPad);
    ASSERT_TRUE(library_->Loaded());
  }
  void TearDown() override {
    library_.reset();
    platform::setTickScaleForTest(1);
  }
  padcom::PadLibrary& pad() { return *library_; }

  testing_support::TempPrefix prefix_;
  testing_support::RecordingUi ui_;
  sim::TT8810StandIn stand_{prefix_.root(), KEL_SIM_PADCOM8810, kInstalledFolder};
  std::unique_ptr<padcom::PadLibrary> library_;
};

}  // namespace pinpad::tt8810
