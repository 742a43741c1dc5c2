#pragma once
// The workstation of a layout test: server SRV, store 2, the link root of data set 2 and view
// mode, in a temporary prefix with message boxes recorded; print mode against a private print
// scheduler on request.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "reports/report_state.h"
#include "testing/print_harness.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace reports {

inline constexpr const char* kTestLinkRoot = "\\\\SRV\\KELLINK\\KEL2";

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.server = "SRV";
    state.storeDigit = "2";
    state.storeFolder = "\\\\SRV\\VOXHUB\\tresk2\\";
    state.catalogShare = "VOXHUB";
    state.linkRoot = kTestLinkRoot;
    state.viewMode = true;
  }

  // Runs a new layout of the class over the state.
  template <class Layout>
  std::unique_ptr<Layout> runLayout() {
    auto layout = std::make_unique<Layout>(state);
    layout->run();
    return layout;
  }

  // Print mode with a private print scheduler holding the queues; without an installed
  // scheduler the test is marked skipped (its body then does not run).
  void startPrinting(std::initializer_list<const char*> queues) {
    if (!testing_support::PrivateCups::installed()) GTEST_SKIP() << "cupsd is not installed";
    cups = std::make_unique<testing_support::PrivateCups>();
    cups->exportServer();
    for (const char* q : queues) cups->addQueue(q);
    state.viewMode = false;
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
  ReportState state;
  std::unique_ptr<testing_support::PrivateCups> cups;
};

}  // namespace reports
