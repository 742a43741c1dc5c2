#pragma once
// The six e-mail colours, kept per user as program settings of "Posteris", section
// "SendEmail\Settings": decimal texts of signed 32-bit colours laid out 0x00BBGGRR (red in the
// low byte), -1 for no colour.
#include <cstdint>
#include <string>

class QColor;

namespace palvo {

inline constexpr char kSettingsApp[] = "Posteris";
inline constexpr char kSettingsSection[] = "SendEmail\\Settings";
inline constexpr int32_t kNoColour = -1;
inline constexpr int32_t kDefaultInvoiceBack = 16773328;  // red 208, green 240, blue 255
inline constexpr int32_t kWhite = 16777215;
inline constexpr int32_t kDefaultStatementShade = 15329791;  // red 255, green 233, blue 233

struct ColourSettings {
  int32_t foreGroundColor = 0;                    // invoice header text
  int32_t backGroundColor = kDefaultInvoiceBack;  // invoice header background
  int32_t invoiceShade = kNoColour;               // invoice line shade
  int32_t foreGroundColorSTMT = 0;                // statement header text
  int32_t backGroundColorSTMT = kWhite;           // statement header background
  int32_t stmtShade = kDefaultStatementShade;     // statement line shade
};

// Reads the six values; a value that is missing or does not read as a whole 32-bit number
// keeps its default.
ColourSettings ReadColourSettings();
// Writes all six as decimal text. False when the registry refused a write.
bool WriteColourSettings(const ColourSettings& colours);

// The parts of a colour as the program shows them: red = colour Mod 256, green = (colour with
// its low byte cleared) / 256 Mod 256, blue = (colour And 16711680) / 65536, with VB's signed
// Mod (so -1 gives red -1, green -1, blue 255).
struct ColourParts {
  int32_t red;
  int32_t green;
  int32_t blue;
};
ColourParts Get_RGB(int32_t colour);

// A colour value as a Qt colour (the low three bytes), and a pixel's colour as a value.
QColor ToQColor(int32_t colour);
int32_t FromQColor(const QColor& colour);

}  // namespace palvo
