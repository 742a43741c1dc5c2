#pragma once
// A VeriFone SC 5000 Canadian-debit pad on a pseudo-terminal. It frames as the VeriFone pads do
// (STX, text, ETX, LRC from the second character; ACK, NAK and EOT bare), so it runs over
// VeriFonePadSim, with the SC 5000's command set on top: it shows the idle screen, the host
// response and the two prompts, goes back to idle on the cancel command "03", and plays a
// customer who answers each PIN entry and swipe once, the way a test scripts it (the PIN reply
// with any status "00" to "06"). A prompt without an answer waits, as the pad does. The host
// exchanges (response validation, MAC data, serial number, printer down) get standing replies a
// test may change. A silent pad, a pad that refuses frames and a pad whose replies arrive damaged
// are VeriFonePadSim's (link()).
//
// The command set is parsed here on its own, independently of the protocol code under test.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/verifone/verifone_pad_sim.h"

namespace sim {

class SC5000PadSim {
 public:
  SC5000PadSim();
  SC5000PadSim(const SC5000PadSim&) = delete;
  SC5000PadSim& operator=(const SC5000PadSim&) = delete;

  VeriFonePadSim& link() { return pad_; }
  std::filesystem::path linkPath() const { return pad_.linkPath(); }

  // --- The customer: each answer is given once, to the next prompt of its kind. ---------------
  void setCustomerDelayMs(uint32_t ms);  // from the prompt to the answer (default 50)
  // "S70": "00", the account character, the 8-character MAC, the 16-character PIN block, the
  // 6-character serial number and the tip in cents (may be empty).
  void enterPin(char account, const std::string& mac, const std::string& pinBlock,
                const std::string& serial, const std::string& tip = "");
  // "S70" answered with this whole reply text, for instance a status only: "01" to "06" (the
  // pad's failures, "03" cancelled on the pad, "04" timed out on the pad, "06" a card it
  // refuses).
  void answerPin(const std::string& reply);
  // "S20000": "00" and the card data.
  void swipeCard(const std::string& cardData);
  void answerSwipe(const std::string& reply);
  // The next reply the pad sends (to a prompt or a host exchange) arrives with a wrong LRC; it is
  // sent again intact after the host's NAK, as many times as link().setMaxResends allows.
  void damageNextReply();

  // --- Standing replies of the host exchanges -------------------------------------------------
  void setValidationStatus(const std::string& status);  // "S71" (default "00")
  void setMacReply(const std::string& reply);           // "S66" (default "00" and "MACDATA1")
  void setSerialNo(const std::string& serial);  // "S95": "00", 44 characters, the serial number
  void setPrinterDownStatus(const std::string& status);  // "S10" (default "00")

  // --- What the pad shows and saw -------------------------------------------------------------
  // "idle", "pin", "swipe", "printer down", or the fields of "S09" and "S02" after the command
  // and its language digit, a field separator shown as "|".
  std::string screen() const;
  int cancels() const;  // "03" commands
  std::vector<std::string> commands() const { return pad_.receivedTexts(); }

 private:
  bool handle(VeriFonePadSim& pad, const std::string& text);

  VeriFonePadSim pad_;
  mutable std::mutex mutex_;
  uint32_t delayMs_ = 50;
  bool damageNext_ = false;
  std::optional<std::string> pin_, swipe_;
  std::string validation_ = "00";
  std::string macReply_ = "00MACDATA1";
  std::string serial_ = "123456";
  std::string printerDown_ = "00";
  std::string screen_;
  int cancels_ = 0;
};

}  // namespace sim
