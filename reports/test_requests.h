/*
 * Builds request text in two steps: the record helpers return single tab-separated lines without a
 * line end, and request() strings such lines together into a body. The sample values are fixed and
 * agree with one another, so a test can check totals as well as positions. picture() stands apart
 * and returns encoded image bytes for tests that need a real file.
 */
#pragma once
// Test helpers: invoice requests built record by record, and small real pictures.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

namespace test_requests {

// The tab goes between fields, so an empty field still holds its place: {"D", "", "2"} becomes D,
// two tabs and 2. An empty list gives an empty string.
inline std::string join(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line;
}

// "*": PDF flag, prompt flag, copy count, signature flag, then the layout letter, an unused
// number and (when not empty) the data-set number, which the start reads from the first line.
inline std::string star(const std::string& pdf, const std::string& prompt,
                        const std::string& copies, const std::string& signature,
                        const std::string& letter = "I", const std::string& dataSet = "") {
  // Without a data set the line ends at field 7; an eighth, empty field would be a different
  // request.
  std::vector<std::string> f = {"*", pdf, prompt, copies, signature, letter, "0"};
  if (!dataSet.empty()) f.push_back(dataSet);
  return join(f);
}

// An "H" record of 31 fields (index 1 is the kind); `extra` adds fields 32 and on.
inline std::vector<std::string> headerFields(const std::string& invoice = "100234",
                                             const std::string& terminal = "5") {
  // Field n sits at f[n - 1]: the invoice is field 22, at f[21], and the terminal is field 28, at
  // f[27]. A test can change an entry by that index before joining.
  std::vector<std::string> f = {"H",
                                "BRIGHTMOOR PARTS",
                                "12 MILL ROAD",
                                "EASTON PA 18042",
                                "610-555-0100",  // 2-5 store
                                "ACME REPAIR",
                                "44 OAK ST",
                                "EASTON PA",
                                "18042",  // 6-9 bill to
                                "ACME YARD",
                                "9 DOCK RD",
                                "EASTON PA",
                                "18043",  // 10-13 ship to
                                "THANK YOU",
                                "NET 30",
                                "",  // 14-16 messages
                                "UPS GROUND",
                                "10:42",
                                "C1001",
                                "C1002",
                                "03/14/24",
                                invoice,  // 17-22
                                "JS",
                                "2",
                                "PO-778",
                                "GARY",
                                "0",
                                terminal,
                                "WO-55",  // 23-29
                                "610-555-0111",
                                "610-555-0122"};  // 30-31
  return f;
}
inline std::string header(const std::string& invoice = "100234", const std::string& terminal = "5",
                          const std::vector<std::string>& extra = {}) {
  // The first entry of extra becomes field 32, so five entries give 31 + 5 = 36 fields, the count
  // the shop receipt's header needs.
  auto f = headerFields(invoice, terminal);
  f.insert(f.end(), extra.begin(), extra.end());
  return join(f);
}

inline std::string footer() {
  std::vector<std::string> f = {"F",       "PARTS SOLD AS IS",
                                "120.00",  "",
                                "",        "5.00",
                                "",        "",
                                "FREIGHT", "12.50",
                                "",        "",
                                "TAX 6%",  "8.25",
                                "",        "",
                                "0.00",    "",
                                "",        "145.75",
                                "",        "CASH",
                                "100.00",  "CHECK",
                                "45.75",   "",
                                ""};
  return join(f);
}

// The amounts agree: a quantity of 2 at 8.00 gives 16.00. The index i only makes the part number
// and the description differ between lines.
inline std::string detail(int i) {
  return join({"D", "2", "2", "0", "ABC", "PART-" + std::to_string(i), "ITEM " + std::to_string(i),
               "10.00", "8.00", "16.00", "", "FILTERS"});
}
// Has the same 12 fields as detail(), with the text in field 6, where detail() puts the part
// number.
inline std::string remark(const std::string& text) {
  return join({"D", "", "", "", "REM", text, "", "", "", "", "", ""});
}

inline std::string request(const std::vector<std::string>& lines) {
  std::string body;
  // The last line gets its line end too, and an empty list gives an empty body.
  for (const auto& l : lines) body += l + "\r\n";
  return body;
}

// A picture of one colour with a darker frame, encoded as "JPG", "BMP" or "PNG".
inline std::string picture(const char* format, QColor color, int width = 120, int height = 60) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QPainter p(&image);
  p.setPen(color.darker(200));
  // A one-pixel outline reaches one pixel past the given size, so 119 by 59 keeps the frame inside
  // a 120 by 60 image.
  p.drawRect(0, 0, width - 1, height - 1);
  // The painter must let go of the image before it is encoded.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  // The length is passed because encoded pictures can contain zero bytes, which would cut a plain
  // C string short.
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace test_requests
