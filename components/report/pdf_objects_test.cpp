/*
 * Tests the reuse of drawn PDF pages from both ends. The PdfRendering tests draw three sample
 * pages, compose documents from that drawing and compare text and pixels with a plain writePdf of
 * the same pages and overlay. The PdfObjects tests give the reader documents built by hand with
 * pdfOfObjects, whose cross-reference table is right until a test spoils it, and check what is
 * read, refused with error 5 or written back. Pages count from 1 in the pdfText and pdfPageImage
 * helpers, but from 0 in overlays, layers and collections.
 */
#include "components/report/pdf_objects.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

#include "components/report/pdf_writer.h"
#include "platform/errors.h"
#include "testing/print_harness.h"

namespace {

using namespace report;
using testing_support::pdfPageCount;
using testing_support::pdfPageImage;
using testing_support::pdfPageSize;
using testing_support::pdfText;
using testing_support::pdfTitle;

TextItem text(Twips x, Twips y, const std::string& s, int pixelSize = 200, bool bold = false) {
  TextItem t;
  t.x = x;
  t.y = y;
  t.ascent = pixelSize * 9 / 10;
  t.text = s;
  t.font = QFont("Arial");
  t.font.setPixelSize(pixelSize);
  t.font.setBold(bold);
  t.font.setHintingPreference(QFont::PreferNoHinting);
  t.source = "Field";
  return t;
}

// Two letter pages and a narrow one: text in two fonts, a picture, lines and boxes.
PageCollection samplePages() {
  QImage picture(60, 30, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 40));
  for (int x = 0; x < 60; x += 4)
    for (int y = 0; y < 30; ++y) picture.setPixelColor(x, y, QColor(20, 20, 160));
  PageCollection pages;
  for (int i = 0; i < 3; ++i) {
    // Sizes are in twips, 20 to the point: 12240 by 15840 is 612 by 792 points, and the third page
    // is 216 by 432. Its other size makes an overlay for all pages need a second drawing.
    Page page(i == 2 ? 4320 : 12240, i == 2 ? 8640 : 15840);
    page.items().push_back(text(720, 720, "INVOICE " + std::to_string(i + 1), 280, true));
    page.items().push_back(text(720, 1440, "OIL FILTER 51515 7.76", 180));
    page.items().push_back(ImageItem{Rect{2000, 2000, 1800, 900}, picture, "Logo"});
    page.items().push_back(LineItem{720, 3200, 3600, 3200, kBlack, 15, "Rule"});
    page.items().push_back(RectItem{Rect{720, 3400, 2000, 600}, rgb(230, 230, 230), kBlack, 15,
                                    ShapeStyle::Rectangle, "Box"});
    pages.add(std::move(page));
  }
  return pages;
}

std::string direct(const PageCollection& pages, const Overlay& overlay, const std::string& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  writePdf(buffer, pages, overlay, title);
  return bytes.toStdString();
}

// Documents made from one drawing of the pages show, page by page, what drawing each document
// with its overlay directly shows: the same pixels, the same text, the same paper.
TEST(PdfRendering, EachDocumentLooksAsIfDrawnOnItsOwn) {
  const PageCollection pages = samplePages();
  const DisplayList customer{text(0, 0, "CUSTOMER COPY", 160)};
  const DisplayList store{text(0, 0, "STORE COPY", 160, true)};
  const DisplayList second{text(200, 400, "SECOND PAGE ONLY", 160)};
  // The last number picks the page from 0, with -1 for every page, so 1 puts the third overlay on
  // the second page alone. The empty Overlay of the last request draws nothing extra.
  const std::vector<PdfRequest> requests{
      {"INV_1 CUSTOMER COPY", Overlay{&customer, 360, 360, -1}},
      {"INV_1 STORE COPY", Overlay{&store, 360, 360, -1}},
      {"INV_1 second", Overlay{&second, 360, 360, 1}},
      {"INV_1", Overlay{}},
  };
  const std::vector<QByteArray> made = pages.rendering().documents(pages, requests);
  ASSERT_EQ(made.size(), requests.size());
  // A later document (the export) comes from the same drawing.
  const std::string later = pages.rendering().document(pages, "INV_1 later").toStdString();
  // One step past the requests, with r at 4, checks the later document. It has no overlay, so the
  // last request serves for the expected drawing and only the title differs.
  for (size_t r = 0; r <= requests.size(); ++r) {
    const bool isLater = r == requests.size();
    const std::string composed = isLater ? later : made[r].toStdString();
    const PdfRequest& request = isLater ? requests.back() : requests[r];
    const std::string expected = direct(pages, request.overlay, request.title);
    ASSERT_EQ(pdfPageCount(composed), 3) << r;
    EXPECT_EQ(pdfTitle(composed), isLater ? "INV_1 later" : request.title);
    EXPECT_EQ(pdfText(composed), pdfText(expected)) << r;
    for (int page = 1; page <= 3; ++page) {
      const std::string image = pdfPageImage(composed, page, 100);
      ASSERT_FALSE(image.empty());
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of both images.
      EXPECT_TRUE(image == pdfPageImage(expected, page, 100))
          << "request " << r << " page " << page;
    }
  }
  EXPECT_NE(pdfText(made[0].toStdString(), 3).find("CUSTOMER COPY"), std::string::npos);
  EXPECT_EQ(pdfText(made[0].toStdString()).find("STORE COPY"), std::string::npos);
  EXPECT_EQ(pdfText(made[2].toStdString(), 1).find("SECOND PAGE"), std::string::npos);
  EXPECT_EQ(pdfPageSize(made[0].toStdString()), "612 x 792");
}

// A page that changes is drawn again: the next document shows it as it is now.
TEST(PdfRendering, AChangedPageIsDrawnAgain) {
  PageCollection pages = samplePages();
  EXPECT_NE(pdfText(pages.rendering().document(pages, "a").toStdString()).find("OIL FILTER"),
            std::string::npos);
  // Item 1 of page 1 is the OIL FILTER line of the second page. The drawing made by the call above
  // must be gone by the next one, since PdfRendering::documents draws the pages only while it
  // holds no drawing.
  std::get<TextItem>(pages.at(1).items()[1]).text = "AIR FILTER";
  const std::string again = pages.rendering().document(pages, "b").toStdString();
  EXPECT_NE(pdfText(again, 2).find("AIR FILTER"), std::string::npos);
  EXPECT_EQ(pdfText(again, 2).find("OIL FILTER"), std::string::npos);
}

TEST(PdfRendering, NoPagesIsAnError) {
  PageCollection none;
  try {
    none.rendering().document(none, "x");
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

// A document of the given objects (numbered from 1) with a right cross-reference table.
std::string pdfOfObjects(const std::vector<std::string>& objects, const std::string& trailer) {
  // An object's offset is the body's length just before it is appended: the first stands at 9,
  // after the nine bytes of the header line. The table counts one more than the objects because
  // entry 0 is the head of the free list.
  std::string body = "%PDF-1.4\n";
  std::string table = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t i = 0; i < objects.size(); ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", body.size());
    table += entry;
    body += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  return body + table + "trailer\n" + trailer + "\nstartxref\n" + std::to_string(body.size()) +
         "\n%%EOF\n";
}

// The reader takes what our writer makes and refuses anything else with its reason, never
// reading outside the bytes or looping.
TEST(PdfObjects, ReadsTheWritersDocumentsAndRefusesOthers) {
  const PageCollection pages = samplePages();
  const std::string good = direct(pages, {}, "T");
  const pdf::Document doc(good);
  ASSERT_EQ(doc.pages().size(), 3u);
  EXPECT_TRUE(doc.object(doc.pages()[0].contents).hasStream);

  const std::string head = "%PDF-1.4\n";
  const auto build = pdfOfObjects;
  std::string misplaced = build({"<<>>", "<<>>"}, "<< /Root 1 0 R >>");
  // The table still sends object 2 to this place, where object 3 now stands. Like the replacements
  // below, this one keeps the length, so the other offsets stay right.
  misplaced.replace(misplaced.find("2 0 obj"), 1, "3");
  std::string beyond = build({"<<>>"}, "<< /Root 1 0 R >>");
  beyond.replace(beyond.find("00000 n"), 7, "00001 n");
  beyond.replace(beyond.find("0000000009"), 10, "0000999999");
  // The page tree that holds itself and the 5000 open brackets would make a reader without limits
  // recurse endlessly or very deeply; both must end in an error instead.
  const std::vector<std::pair<const char*, std::string>> bad{
      {"empty", ""},
      {"no startxref", head + "1 0 obj\n<<>>\nendobj\n"},
      {"startxref beyond the end", head + "startxref\n999999\n%%EOF\n"},
      {"a table entry beyond the end", beyond},
      {"an object not where the table says", misplaced},
      {"a stream longer than the file",
       build({"<< /Length 99999 >>\nstream\nabc\nendstream"}, "<< /Root 1 0 R >>")},
      {"a stream length that is missing",
       build({"<< /Length 7 0 R >>\nstream\nabc\nendstream"}, "<< /Root 1 0 R >>")},
      {"a page tree that holds itself",
       build({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] >>"},
             "<< /Root 1 0 R >>")},
      {"values nested too deeply", build({std::string(5000, '[')}, "<< /Root 1 0 R >>")},
      {"an unended string", build({"(abc"}, "<< /Root 1 0 R >>")},
      {"a page without contents",
       build({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
              "<< /Type /Page /MediaBox [0 0 10 10] /Resources << >> >>"},
             "<< /Root 1 0 R >>")},
      {"no pages", build({}, "<< >>")},
      {"cut short", good.substr(0, good.size() / 2)},
  };
  for (const auto& [what, bytes] : bad) {
    try {
      pdf::Document d(bytes);
      ADD_FAILURE() << what << " was read";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 5) << what;
      // The phrase is checked too, since error 5 is also what the writer throws when there are no
      // pages.
      EXPECT_NE(e.description().find("cannot be reused"), std::string::npos) << what;
    }
  }
}

// Offsets are bytes, not object numbers: a document whose table and objects lie past 4 MiB (a
// long invoice) is read, and what it is composed into is read again.
TEST(PdfObjects, ObjectsFarIntoALongDocumentAreRead) {
  // Each line is 18 bytes, so the content ends at the first multiple of 18 from 5 MiB up, which is
  // 5242896.
  std::string content;
  while (content.size() < (5u << 20)) content += "0 0 m 612 792 l S\n";
  // The stream comes first and so pushes the other objects and the table past it. Page object 4
  // has no /MediaBox or /Resources of its own and must get them from its parent, object 3. The
  // newline before endstream is not counted in /Length, so the stream read back equals the
  // content.
  const std::string big = pdfOfObjects(
      {"<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
       "<< /Type /Catalog /Pages 3 0 R >>",
       "<< /Type /Pages /Kids [4 0 R] /Count 1 /MediaBox [0 0 612 792] /Resources << >> >>",
       "<< /Type /Page /Parent 3 0 R /Contents 1 0 R >>"},
      "<< /Size 5 /Root 2 0 R >>");
  ASSERT_GT(big.rfind("xref"), 4u << 20);
  const pdf::Document doc(big);
  ASSERT_EQ(doc.pages().size(), 1u);
  EXPECT_EQ(doc.object(doc.pages()[0].contents).stream, content);

  const std::string composed = pdf::compose({{pdf::Layer{&doc, 0}}, {pdf::Layer{&doc, 0}}}, "T");
  ASSERT_GT(composed.size(), 4u << 20);  // the one drawing serves both pages
  EXPECT_EQ(pdf::Document(composed).pages().size(), 2u);
}

TEST(PdfObjects, ValuesAreWrittenAsRead) {
  for (const std::string text :
       {"<< /A 1 /B [1 2.5 -3 (x\\)y (z)) <0aF> /N] /C << /D 4 0 R >> /E true /F null >>",
        "(nested (paren) and \\\\ backslash)", "[ ]", "/Name", "12 0 R"}) {
    std::string_view in = text;
    const pdf::Value v = pdf::parseValue(in);
    std::string out;
    pdf::writeValue(out, v);
    std::string_view again = out;
    std::string twice;
    pdf::writeValue(twice, pdf::parseValue(again));
    // The first output is compared with what reading and writing it again gives, not with the
    // input, whose spacing the writer need not keep.
    EXPECT_EQ(out, twice) << text;
  }
  // A number alone is a token; 12 is a reference only with the generation and R after it. Two
  // different numbers show that they are not swapped.
  std::string_view ref = "12 3 R";
  const pdf::Value r = pdf::parseValue(ref);
  EXPECT_EQ(r.kind, pdf::Value::Kind::Ref);
  EXPECT_EQ(r.number, 12);
  EXPECT_EQ(r.generation, 3);
}

}  // namespace
