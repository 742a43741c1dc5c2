#pragma once
// The controls as a host meets them: libKelOPOS.so and the simulated pad's services registered in
// a fresh prefix, controls created by ProgID, their events recorded with the thread they came on.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "components/opos/opos_constants.h"
#include "components/opos/opos_controls.h"
#include "platform/com/com.h"
#include "platform/pumping_wait.h"
#include "sim/opos/opos_sim_files.h"
#include "testing/temp_prefix.h"

namespace opos_test {

using platform::com::ComPtr;

// A host's sink: every event as "DataEvent <status>" or "ErrorEvent <code> <extended> <locus>".
class RecordedEvents {
 public:
  RecordedEvents(IUnknown* control, const IID& eventIid) {
    sink_ = platform::com::makeObject<platform::com::EventSink>(
        eventIid, [this](DISPID id, std::span<platform::com::Variant> args) {
          std::string line = id == opos::DISPID_DataEvent ? "DataEvent" : "ErrorEvent";
          for (const platform::com::Variant& a : args)
            if (!a.isByRef()) line += " " + std::to_string(a.int32());
          std::lock_guard lock(mutex_);
          lines_.push_back(line);
          threads_.push_back(std::this_thread::get_id());
          if (onEvent) onEvent(line);
        });
    EXPECT_EQ(platform::com::advise(control, eventIid, sink_.get(), &cookie_), S_OK);
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  size_t count() const { return lines().size(); }
  std::function<void(const std::string&)> onEvent;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::thread::id> threads_;
  ComPtr<platform::com::EventSink> sink_;
  DWORD cookie_ = 0;
};

// OPOS point data of these words, each little-endian (0xFFFF, 0xFFFF ends a stroke).
inline std::string PointWords(std::initializer_list<uint16_t> words) {
  std::string bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<char>(w & 0xFF));
    bytes.push_back(static_cast<char>(w >> 8));
  }
  return bytes;
}

class OposTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::com::registerServerLibrary(KEL_OPOS_LIBRARY), S_OK);
    ASSERT_EQ(platform::com::registerServerLibrary(KEL_SIM_OPOS_LIBRARY), S_OK);
  }

  template <class I>
  ComPtr<I> create(const char* progId) {
    ComPtr<I> control;
    EXPECT_EQ(platform::com::createInstance(progId, control), S_OK) << progId;
    return control;
  }

  // Processes events until `done` or 5 s.
  static bool pumpUntil(const std::function<bool()>& done, uint32_t limitMs = 5000) {
    return platform::pumpingWait(done, limitMs, 1);
  }
  // Processes events for a while, for what must not happen.
  static void pumpFor(uint32_t ms) {
    platform::pumpingWait([] { return false; }, ms, 1);
  }

  // Open, claim and enable; each step must succeed.
  template <class I>
  void openClaimEnable(I* control) {
    int32_t rc = -1;
    ASSERT_EQ(control->Open("Ing6XXX", &rc), S_OK);
    ASSERT_EQ(rc, opos::OPOS_SUCCESS);
    if constexpr (std::is_same_v<I, IIVICMForm>)
      control->Claim(5000, &rc);
    else
      control->ClaimDevice(5000, &rc);
    ASSERT_EQ(rc, opos::OPOS_SUCCESS);
    ASSERT_EQ(control->put_DeviceEnabled(true), S_OK);
    control->get_ResultCode(&rc);
    ASSERT_EQ(rc, opos::OPOS_SUCCESS);
  }

  testing_support::TempPrefix prefix;
  sim::OposSimFiles pad{prefix.root()};
};

}  // namespace opos_test
