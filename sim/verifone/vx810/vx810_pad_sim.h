#pragma once
// A VeriFone Vx 810 Canadian-debit pad on a pseudo-terminal, over the VeriFone framing of
// VeriFonePadSim. It shows what it is told (idle screen, the host response, two prompts, the
// printer-down question) and plays a customer who answers each prompt once, the way a test
// scripts it: a swipe, a tip, the total confirmed or declined, a PIN, the printer-down answer. A
// prompt without an answer waits, as the pad does. The host exchanges (MAC data, response
// validation, serial number) get standing replies a test may change.
//
// The command set is parsed here on its own, independently of the protocol code under test.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "sim/verifone/verifone_pad_sim.h"

namespace sim {

class Vx810PadSim {
 public:
  Vx810PadSim();
  Vx810PadSim(const Vx810PadSim&) = delete;
  Vx810PadSim& operator=(const Vx810PadSim&) = delete;

  VeriFonePadSim& link() { return pad_; }
  std::filesystem::path linkPath() const { return pad_.linkPath(); }

  // --- The customer: each answer is given once, to the next prompt of its kind. ---------------
  void setCustomerDelayMs(uint32_t ms);  // from the prompt to the answer (default 50)
  // "S20": "00", the card data, "0" (or `last` in place of the final "0").
  void swipeCard(const std::string& cardData, char last = '0');
  void cancelSwipe();  // "03"
  // "S21": "00", the tip in cents, "00".
  void enterTip(int32_t cents);
  void cancelTip();     // "03"
  void confirmTotal();  // "S11": "00"
  void declineTotal();  // "S11": "00002"
  // "S70": "00", the account character, the 8-character MAC block, the 16-character PIN block
  // and the 9-character serial number.
  void enterPin(char account, const std::string& mac, const std::string& pinBlock,
                const std::string& serial);
  // "S70" answered with a status only ("03" cancelled, "04" timed out, ...).
  void answerPin(const std::string& status);
  void answerPrinterDown(const std::string& status);  // "S10"

  // --- Standing replies of the host exchanges -------------------------------------------------
  void setSerialNo(const std::string& serial);  // "S95": "00", 44 characters, the serial number
  void setMacReply(const std::string& reply);   // "S66" (default "00" and "MACDATA1")
  void setValidationStatus(const std::string& status);  // "S71" (default "00")

  // --- What the pad shows and saw -------------------------------------------------------------
  // "idle", "swipe", "tip", "total", "pin", "printer down", or the two lines of "S09" and "S14"
  // joined by "|".
  std::string screen() const;
  int resets() const;
  std::vector<std::string> commands() const { return pad_.receivedTexts(); }

 private:
  bool handle(VeriFonePadSim& pad, const std::string& text);
  void answerOnce(const std::string& prefix, const std::string& reply);

  VeriFonePadSim pad_;
  mutable std::mutex mutex_;
  uint32_t delayMs_ = 50;
  std::string serial_ = "123456789";
  std::string macReply_ = "00MACDATA1";
  std::string validation_ = "00";
  std::string screen_;
  int resets_ = 0;
};

}  // namespace sim
