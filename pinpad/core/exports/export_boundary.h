#pragma once
// The steps every export takes at the C boundary (export_buffers.cpp and its Canadian-debit
// part): input texts read within their documented sizes, output texts never cut, a failure of
// the conversions turned into 4.
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <openssl/crypto.h>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/base/device_caps.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/card/secure_text.h"
#include "platform/text.h"

namespace pinpad::exports::boundary {

inline constexpr int32_t kFailed = kFunctionFailed;

template <class... P>
bool AllGiven(P*... pointers) {
  return ((pointers != nullptr) && ...);
}

// An input text from a buffer of `size` bytes: false when it holds more than size - 1
// characters (only size bytes are looked at).
inline bool ReadText(const char* text, size_t size, std::string& out) {
  size_t n = strnlen(text, size);
  if (n >= size) return false;
  out = platform::ansiToUtf8(std::string_view(text, n));
  return true;
}

// ReadText for card data and keys: the text goes onto excluded pages, the conversion's copy is
// wiped.
inline bool ReadSecret(const char* text, size_t size, SecureText& out) {
  std::string utf8;
  bool read = ReadText(text, size, utf8);
  if (read) out.assign(utf8);
  WipeText(utf8);
  return read;
}

// A card number: one character more than the longest the prompts take is read, so that a
// longer number reaches the prompt as too long (9) and nothing beyond it is looked at.
inline SecureText ReadCardNumber(const char* text) {
  std::string ansi(text, strnlen(text, KEYSTREL_CARD_NUMBER_MAX + 1));
  std::string utf8 = platform::ansiToUtf8(ansi);
  SecureText number(utf8);
  WipeText(ansi);
  WipeText(utf8);
  return number;
}

// The output texts of one call. A text is never cut: one longer than its documented buffer is
// not written, and the call then fails with 4 and wipes every text it had written (a cut card
// number, expiry or key would pass for a whole one).
class OutputTexts {
 public:
  OutputTexts() = default;
  OutputTexts(const OutputTexts&) = delete;
  OutputTexts& operator=(const OutputTexts&) = delete;

  void Write(char* buffer, std::string_view utf8, size_t size) {
    std::string ansi = platform::utf8ToAnsi(utf8);
    written_.push_back({buffer, size});
    if (ansi.size() > size - 1) {
      overflow_ = true;
      buffer[0] = '\0';
    } else {
      std::memcpy(buffer, ansi.data(), ansi.size());
      buffer[ansi.size()] = '\0';
    }
    WipeText(ansi);
  }
  // The call's result, or 4 with every written text wiped when one did not fit.
  int32_t Result(int32_t result) {
    if (!overflow_) return result;
    for (const auto& [buffer, size] : written_) OPENSSL_cleanse(buffer, size);
    return kFailed;
  }

 private:
  std::vector<std::pair<char*, size_t>> written_;
  bool overflow_ = false;
};

inline void WriteFlag(uint8_t* flag, bool value) { *flag = value ? 1 : 0; }

// The boundary of one export: a failure of the conversions gives 4.
template <class Body>
int32_t Boundary(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return kFailed;
  }
}

struct CardBuffers {
  char* TrackData;
  char* Track1;
  char* Track2;
  char* Track3;
  char* CCNum;
  char* ExpMonth;
  char* ExpYear;
  char* Name;
  size_t trackDataSize, trackSize, cardNumberSize, expirySize, nameSize;

  bool Given() const {
    return AllGiven(TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name);
  }
  void Write(OutputTexts& out, const CardOutputs& card) const {
    out.Write(TrackData, card.TrackData.view(), trackDataSize);
    out.Write(Track1, card.Track1.view(), trackSize);
    out.Write(Track2, card.Track2.view(), trackSize);
    out.Write(Track3, card.Track3.view(), trackSize);
    out.Write(CCNum, card.CCNum.view(), cardNumberSize);
    out.Write(ExpMonth, card.ExpMonth.view(), expirySize);
    out.Write(ExpYear, card.ExpYear.view(), expirySize);
    out.Write(Name, card.Name.view(), nameSize);
  }
};

// The swipe and the manual entry: Name is read (the caller marker), then everything written.
template <class Run>
int32_t CardPrompt(const CardBuffers& buffers, Run&& run) {
  if (!buffers.Given()) return kFailed;
  CardOutputs card;
  if (!ReadSecret(buffers.Name, buffers.nameSize, card.Name)) return kFailed;
  int32_t result = run(card);
  OutputTexts out;
  buffers.Write(out, card);
  card.Clear();
  return out.Result(result);
}

inline CardBuffers SwipeBuffers(char* TrackData, char* Track1, char* Track2, char* Track3,
                                char* CCNum, char* ExpMonth, char* ExpYear, char* Name) {
  return {TrackData,
          Track1,
          Track2,
          Track3,
          CCNum,
          ExpMonth,
          ExpYear,
          Name,
          KEYSTREL_TRACK_DATA_SIZE,
          KEYSTREL_TEXT_SIZE,
          KEYSTREL_SWIPE_CARD_NUMBER_SIZE,
          KEYSTREL_SWIPE_EXPIRY_SIZE,
          KEYSTREL_TEXT_SIZE};
}

}  // namespace pinpad::exports::boundary
