#pragma once
// The form files of the simulated pad (".icg"): the library stores them on the pad and calls them
// up by number; the pad reads them to know what the customer can do on the form.
//
// Text, one setting a line, CR LF or LF; blank lines and lines starting with ";" are skipped:
//   ICGFORM 1                  the first line
//   name=<text>                what the form shows (a title; optional)
//   button=<name>,<code>       a key on the form; pressing it reports <code> (0 to 65535)
//   swipe=yes|no               the customer may swipe a card on it
//   signature=yes|no           it has a signature box
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr size_t kMaxFormFileBytes = 64 * 1024;
inline constexpr size_t kMaxFormButtons = 16;
inline constexpr size_t kMaxFormNameLength = 64;
inline constexpr size_t kMaxButtonNameLength = 32;

struct FormButton {
  std::string name;
  int32_t code = 0;
  friend bool operator==(const FormButton&, const FormButton&) = default;
};

struct FormFile {
  std::string name;
  std::vector<FormButton> buttons;
  bool swipe = false;
  bool signature = false;
  friend bool operator==(const FormFile&, const FormFile&) = default;

  // The code of the button of that name (exact), or nothing.
  std::optional<int32_t> codeOf(std::string_view button) const;
};

struct FormFileReading {
  std::optional<FormFile> form;
  std::string error;  // why the bytes are no form, when they are not
};

// Reads a form file's bytes. Refused: more than kMaxFormFileBytes, no "ICGFORM 1" first line, an
// unknown or repeated setting, a value out of its limits, more than kMaxFormButtons buttons or
// two of one name.
FormFileReading ReadFormFile(std::string_view bytes);

// The text of a form (what ReadFormFile reads back as the same form).
std::string WriteFormFile(const FormFile& form);

}  // namespace sim
