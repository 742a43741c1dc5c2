#pragma once
// The fixture of the export tests: a temporary prefix, the recording drivers and device classes
// registered for every type, a recording UI, and room for every output of every export.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/test_helpers/recording_drivers.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace pinpad::test_support {

// Room for every output of every export.
struct Outputs {
  char text[8][KEYSTREL_TRACK_DATA_SIZE] = {};
  uint8_t flags[17] = {};
  int32_t number = 0, number2 = 0;
};

class ExportTest : public ::testing::Test {
 protected:
  // Configures the type and opens its device through PINDevice_Init, then forgets the log.
  void OpenDevice(int32_t type) {
    lib.Configure(type);
    ASSERT_EQ(pinpad::exports::PINDevice_Init(0), 0) << "type " << type;
    lib.log.Clear();
  }

  testing_support::TempPrefix prefix;
  RecordingLibrary lib;
  testing_support::RecordingUi ui;
};

}  // namespace pinpad::test_support
