#pragma once
// A VeriFone Mx 8xx pad with its form agent, on a pseudo-terminal, over the VeriFone framing of
// VeriFonePadSim. It keeps named forms and files, shows what it is told, and plays a customer who
// answers each prompt form the way a test scripts it: a card swipe, a PIN, a button, a tip, a
// signature (uploaded in counted raw data frames), or nothing at all. Files sent to it in 450-byte
// chunks are checked chunk by chunk and stored.
//
// The command set is parsed here on its own, independently of the protocol code under test.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/verifone/verifone_pad_sim.h"

namespace sim {

class MxPadSim {
 public:
  MxPadSim();
  MxPadSim(const MxPadSim&) = delete;
  MxPadSim& operator=(const MxPadSim&) = delete;

  VeriFonePadSim& link() { return pad_; }
  std::filesystem::path linkPath() const { return pad_.linkPath(); }

  // --- The customer: each answer is given once, when its form is shown (a swipe when the card
  // reader starts, a PIN when PIN entry starts, a signature when the pad is asked for it). Without
  // an answer the pad waits. Buttons queue up: each press answers one form, in order.
  // ------------------------------------------------------------------
  void setCustomerDelayMs(uint32_t ms);  // from the form shown to the answer (default 50)
  // A form agent that has stopped: every frame is still acknowledged, but nothing is answered.
  void setMute(bool mute);
  void swipeCard(std::string track1, std::string track2, std::string track3 = "");
  void cancelSwipe();  // the cancel button of the swipe form
  // The card-data frame's whole text as given, for readers that send something unusual ("81.M":
  // a swipe that read no track).
  void sendCardData(std::string text);
  void enterPin(std::string reply);  // the PIN entry's whole reply text
  void pressYes();
  void pressNo();
  void pressDebit();
  void pressCredit();
  void enterTip(std::string amountField);  // the six characters of the amount ("  1.50")
  void cancelTip();
  // The upload of `bitmap` in data frames of at most `packetSize` bytes; an empty bitmap is a
  // signature of size "00000".
  void sign(std::string bitmap, std::size_t packetSize = 1000);
  // The next upload sends only its first `bytes` bytes (headers and frames counted as sent on the
  // wire) and then nothing more: a pad that stalls mid-frame until it is reset.
  void stallUploadAfter(std::size_t bytes);

  // --- The pad's storage ---------------------------------------------------------------------
  void storeFile(const std::string& name, std::string bytes);
  std::map<std::string, std::string> files() const;
  void refuseNextTransfer();  // the next "SFL" is answered "not ready"

  // --- What the pad did ------------------------------------------------------------------------
  std::string loadedForm() const;
  std::string shownForm() const;
  std::string shownImage() const;  // the image file shown last on the image form
  std::string question() const;    // the yes/no form's text
  std::vector<std::string> drawnTexts()
      const;  // every "XDTX" command's fields after the name, FS kept
  std::vector<std::string> chunkHeads() const;  // "Y04500001" ... of every "XDAT", in order
  std::size_t uploadBytesSent() const;          // of the signature uploads so far
  int resets() const;
  std::vector<std::string> commands() const { return pad_.receivedTexts(); }

 private:
  struct Transfer {
    std::string name;
    std::size_t size = 0;
    std::string data;
    int nextNumber = 1;
    bool broken = false;
  };

  bool handle(VeriFonePadSim& pad, const std::string& text);
  void answerForm(VeriFonePadSim& pad, const std::string& form);
  void upload(VeriFonePadSim& pad, const std::string& bitmap, std::size_t packetSize);
  static std::size_t payloadOf(std::string_view frameSoFar);

  VeriFonePadSim pad_;
  mutable std::mutex mutex_;
  uint32_t delayMs_ = 50;
  std::optional<std::string> swipe_;  // the card data frame's text
  std::optional<std::string> pin_;
  std::deque<std::string> buttons_;  // "yes", "no", "debit", "credit", in the order pressed
  std::optional<std::string> tip_;   // the tip event's text
  std::optional<std::pair<std::string, std::size_t>> signature_;
  std::optional<std::size_t> stallAfter_;
  std::size_t uploadBytes_ = 0;
  bool refuseTransfer_ = false;
  bool mute_ = false;
  std::map<std::string, std::string> files_;
  std::optional<Transfer> transfer_;
  std::string loadedForm_, shownForm_, shownImage_, pendingImage_, question_;
  std::vector<std::string> drawn_, chunkHeads_;
  int resets_ = 0;
};

}  // namespace sim
