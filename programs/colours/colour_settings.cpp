/*
 * Moves the six colours between ColourSettings and the registry, and splits or joins a colour's
 * bytes. Reading and writing walk the same table of value names and members, so a row added there
 * is both loaded and saved.
 */
#include "programs/colours/colour_settings.h"

#include <QColor>

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace palvo {
namespace {

struct Entry {
  const char* name;
  int32_t ColourSettings::*value;
};
constexpr Entry kEntries[] = {
    {"ForeGroundColor", &ColourSettings::foreGroundColor},
    {"BackGroundColor", &ColourSettings::backGroundColor},
    {"InvoiceShade", &ColourSettings::invoiceShade},
    {"ForeGroundColorSTMT", &ColourSettings::foreGroundColorSTMT},
    {"BackGroundColorSTMT", &ColourSettings::backGroundColorSTMT},
    {"StmtShade", &ColourSettings::stmtShade},
};

}  // namespace

ColourSettings ReadColourSettings() {
  ColourSettings c;
  for (const Entry& e : kEntries) {
    // c still holds the member's initial value here, so a missing value parses back to its own
    // default.
    const std::string fallback = std::to_string(c.*e.value);
    const std::string text = platform::GetSetting(kSettingsApp, kSettingsSection, e.name, fallback);
    try {
      c.*e.value = platform::CLng(std::string_view(text));
    } catch (const platform::Error&) {
      // Not a number: the default stays.
    }
  }
  return c;
}

bool WriteColourSettings(const ColourSettings& colours) {
  bool ok = true;
  for (const Entry& e : kEntries) {
    try {
      platform::SaveSetting(kSettingsApp, kSettingsSection, e.name,
                            std::to_string(colours.*e.value));
    } catch (const platform::Error&) {
      // The loop goes on after a refused write, so the remaining colours still get their chance.
      ok = false;
    }
  }
  return ok;
}

ColourParts Get_RGB(int32_t colour) {
  const int64_t c = colour;
  // C++'s % keeps the sign of the dividend, as VB's Mod does.
  const int64_t red = c % 256;
  // Clearing the low byte first makes the division exact for negative colours too: -1 becomes
  // -256, then -1, and % 256 leaves -1.
  const int64_t green = ((c & ~int64_t{0xFF}) / 256) % 256;
  const int64_t blue = (c & 16711680) / 65536;
  return {static_cast<int32_t>(red), static_cast<int32_t>(green), static_cast<int32_t>(blue)};
}

QColor ToQColor(int32_t colour) {
  const uint32_t c = static_cast<uint32_t>(colour);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

int32_t FromQColor(const QColor& colour) {
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

}  // namespace palvo
