#pragma once
// What the Ingenico pads are told and what they answer, as pure functions and tables: the form
// numbering, the form control's commands and colour codes, the layout of markup text on the pad's
// text screen, the reading of a swipe's tracks and a PIN entry's key, and the values of the OPOS
// service settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pinpad {

// Where each form sits in the pad's memory: the number a form is kept and shown by.
enum IngenicoFormIndex : int32_t {
  kFormLogo = 1,
  kFormYesNo = 2,
  kFormDebitOrCredit = 3,
  kFormSwipe = 4,
  kFormSignature = 5,
  kFormFirstSlide = 6,  // slides 1 to 5 are forms 6 to 10
  kFormPIN = 11,
};

// The forms stored when all forms are loaded, in order, and whether each is shown once stored.
struct IngenicoFormToStore {
  int32_t index;
  bool show;
};
inline constexpr IngenicoFormToStore kIngenicoFormsToStore[] = {{kFormLogo, true},
                                                                {kFormYesNo, false},
                                                                {kFormDebitOrCredit, false},
                                                                {kFormSwipe, false},
                                                                {kFormSignature, false},
                                                                {6, true},
                                                                {7, true},
                                                                {8, true},
                                                                {9, true},
                                                                {10, true}};

// The path of form `index` in a form folder: the folder, "\" and its file name; empty for an
// index outside 1 to 11.
std::string IngenicoFormPath(std::string_view folder, int32_t index);

// The form control's DirectIO commands (the numeric data is given with each).
inline constexpr int32_t kDirectIOClearText = 1;
inline constexpr int32_t kDirectIOClearForms = 2;
inline constexpr int32_t kDirectIOTextForeColor = 9;
inline constexpr int32_t kDirectIOTextBackColor = 10;
inline constexpr int32_t kDirectIOFormExists = 12;

// Colours: 0 to 10 the markup colours, 11 the background of the text screens.
inline constexpr int32_t kColorBlack = 0;
inline constexpr int32_t kColorScreenBackground = 11;
// The pad's code of a colour; 0 for a colour outside 0 to 11.
int32_t IngenicoColorCode(int32_t color);

// Markup text laid out on a text screen of `columns` x `rows` characters.
struct IngenicoPadText {
  // With a custom option line L: only the first line, written at line L - 1 without clearing.
  std::optional<int32_t> customLine;
  // The lines (CR LF between them), or the one line of a custom option.
  std::string text;
};
IngenicoPadText LayoutIngenicoText(std::string_view markup, int32_t columns, int32_t rows);

// A swipe's tracks as the card reader gives them (without sentinels), with their sentinels back.
struct IngenicoSwipe {
  std::string track1;     // "%" track 1 "?", or empty
  std::string track2;     // ";" track 2 "?", or empty
  std::string trackData;  // track1 followed by track2

  IngenicoSwipe() = default;
  IngenicoSwipe(const IngenicoSwipe&) = default;
  IngenicoSwipe(IngenicoSwipe&&) = default;
  IngenicoSwipe& operator=(const IngenicoSwipe&) = default;
  IngenicoSwipe& operator=(IngenicoSwipe&&) = default;
  ~IngenicoSwipe();  // card data: the texts are wiped, also where a caller only looks at it
};
// The longest tracks a card carries (ISO/IEC 7811), without sentinels.
inline constexpr size_t kMaxTrack1Length = 79;
inline constexpr size_t kMaxTrack2Length = 40;
// Nothing when both tracks are empty, or a track is longer than a card's, holds a character
// outside printable ASCII or one of the sentinels "%", ";" and "?": that is no card's data.
std::optional<IngenicoSwipe> ReadIngenicoSwipe(std::string_view track1, std::string_view track2);

// A PIN entry's key: the last 16 characters of the additional security information (all of it
// when shorter).
std::string IngenicoPINKey(std::string_view additionalSecurityInformation);

// The signature-capture service's "ConnectType" for a connection type ("Serial", "USB",
// "TCP/IP"), and its "Port" for a COM port number.
std::string IngenicoConnectType(std::string_view connectionType);
std::string IngenicoPortText(int32_t comPort);

}  // namespace pinpad
