#pragma once
// Test helpers for the receipt layouts: requests built record by record, small real pictures,
// and the rows of a finished page.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "components/report/display_list.h"

namespace receipt_requests {

inline std::string join(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line;
}

inline std::string request(const std::vector<std::string>& lines) {
  std::string body;
  for (const auto& l : lines) body += l + "\r\n";
  return body;
}

// "*": PDF flag, prompt flag, copy count, signature flag, then the layout letter and the unused
// number that an "INV_" request's first line carries.
inline std::string star(const std::string& pdf, const std::string& prompt, const std::string& copies,
                        const std::string& signature, const std::string& letter = "C") {
  return join({"*", pdf, prompt, copies, signature, letter, "0"});
}

// A record of `count` fields (the kind first) with the given fields filled, the others empty.
inline std::vector<std::string> fields(const std::string& kind, int count) {
  std::vector<std::string> f(static_cast<size_t>(count));
  f[0] = kind;
  return f;
}
inline void set(std::vector<std::string>& f, int field, const std::string& value) {
  if (static_cast<int>(f.size()) < field) f.resize(static_cast<size_t>(field));
  f[static_cast<size_t>(field - 1)] = value;
}

// A picture of one colour with a darker frame, encoded as "JPG", "BMP" or "PNG".
inline std::string picture(const char* format, QColor color, int width = 120, int height = 60) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QPainter p(&image);
  p.setPen(color.darker(200));
  p.drawRect(0, 0, width - 1, height - 1);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The texts one control shows on a page, in drawing order.
inline std::vector<std::string> textsOf(const report::Page& page, const std::string& control) {
  std::vector<std::string> out;
  for (const auto* t : page.textsOf(control)) out.push_back(t->text);
  return out;
}

// The items of one control on a page.
template <typename Item>
std::vector<const Item*> itemsOf(const report::Page& page, const std::string& control) {
  std::vector<const Item*> out;
  for (const auto& item : page.items())
    if (auto* i = std::get_if<Item>(&item); i && i->source == control) out.push_back(i);
  return out;
}

}  // namespace receipt_requests
