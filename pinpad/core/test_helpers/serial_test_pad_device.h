#pragma once
// A small device class over the serial link, for tests: also built into the test variant of the
// library, so it uses nothing of the test framework.
#include <string>

#include "pinpad/core/link/verifone_serial_device.h"

namespace pinpad_test {

using pinpad::BuildPacket;

inline constexpr int kTestCom = 7;

// A pad class over the link, with one command of each kind the drivers use:
//   idle prompt / reset / close: "72", acknowledged, no reply;
//   GetDeviceMID:   "S95", a reply wanted, then WaitForResponseText(5000);
//   PromptCardSwipe: "Q13" without a reply, then WaitForResponseFields with no time limit;
//   DisplayText:    "Z2" + the text, no reply.
// Results: 0 with the reply, 3 when the status window was cancelled, 2 when the port failed or
// the pad did not acknowledge, 4 when no reply came.
class SerialTestPad : public pinpad::VeriFoneSerialDevice {
 public:
  explicit SerialTestPad(int com = kTestCom) : com_(com) { DeviceName = "Test Pad"; }
  ~SerialTestPad() override { ComPort.SetOpen(false); }

  int32_t LoadSettings() override {
    ComNumber = com_;
    return 1;
  }
  void InitComPort() override {
    ComPort.SetBaud(115200);
    ComPort.SetDataBits(8);
    ComPort.SetParity(platform::SerialParity::None);
    ComPort.SetStopBits(1);
  }
  bool SetToIdlePrompt() override {
    ResetReceiveState();
    return SendPacket(BuildPacket("72"), false);
  }
  int32_t Reset() override { return SetToIdlePrompt() ? 0 : 4; }
  int32_t GetConfiguredDeviceCapsEx2(int32_t* deviceType, std::string* deviceName, bool* debitPIN,
                                     bool* cardSwipe, bool* signature, bool* promptDebitCredit,
                                     bool* promptYesNo, bool* displayText, bool* showLogo,
                                     bool* canadianDebit, bool* promptTip, bool* future1,
                                     bool* promptManualCardData) override {
    *deviceType = pinpad::kVeriFoneMx850;
    *deviceName = DeviceName;
    for (bool* f : {debitPIN, signature, promptDebitCredit, promptYesNo, showLogo, canadianDebit,
                    promptTip, future1, promptManualCardData})
      *f = false;
    *cardSwipe = true;
    *displayText = true;
    return 0;
  }
  int32_t GetDeviceMID(std::string* mid) override {
    ResetReceiveState();
    if (!SendPacket(BuildPacket("S95"), true)) return StatusFormCancelled() ? 3 : 2;
    auto reply = WaitForResponseText(5000);
    if (StatusFormCancelled()) return 3;
    if (!reply) return LinkDown() ? 2 : 4;
    *mid = *reply;
    return 0;
  }
  int32_t PromptCardSwipe(std::string* trackData, std::string*, std::string*, std::string*,
                          std::string*, std::string*, std::string*, std::string*) override {
    ResetReceiveState();
    if (!SendPacket(BuildPacket("Q13"), false)) return StatusFormCancelled() ? 3 : 2;
    auto fields = WaitForResponseFields(0);
    if (StatusFormCancelled()) return 3;
    if (!fields) return LinkDown() ? 2 : 4;
    *trackData = *fields;
    return 0;
  }
  int32_t DisplayText(const std::string& text) override {
    ResetReceiveState();
    return SendPacket(BuildPacket("Z2" + text), false) ? 0 : 4;
  }

 private:
  int com_;
};

}  // namespace pinpad_test
