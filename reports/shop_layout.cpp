/*
 * Carries a shop layout through its run. dataInitialize applies the colours, opens the request,
 * has the derived class add its data fields and reads the whole request before the logo is placed;
 * reportStart then relies on the header texts that reading filled in, and reportEnd prints, or in
 * the viewer only closes the request. Settings, pictures and failures travel through state_, and
 * the derived class supplies the reader and the PDF folder.
 */
#include "reports/shop_layout.h"

#include "platform/text.h"
#include "reports/printer_table.h"
#include "reports/report_output.h"

namespace reports {
namespace {

// Pairs each "H" field number with the control it fills. The controls are looked up by these
// names, so a shop layout has to create every one of them under the same spelling.
constexpr HeaderField kSharedHeaderFields[] = {
    {2, "Store1"},    {3, "Store2"},    {4, "Store3"},   {5, "Store4"},  {6, "bill1"},
    {7, "bill2"},     {8, "bill3"},     {9, "bill4"},    {10, "ship1"},  {11, "ship2"},
    {12, "ship3"},    {13, "ship4"},    {14, "Billto"},  {15, "Shipto"}, {16, "Model"},
    {17, "Delivery"}, {18, "Serial1"},  {19, "Serial2"}, {20, "Mech"},   {21, "CM"},
    {22, "Phone"},    {23, "Priority"}, {24, "PO"},      {25, "datein"}, {26, "Shopref"},
    {27, "Jobno1"},   {28, "billDEP"},  {29, "shipDEP"},
};

// The ship-to block that a request without a ship-to account leaves out.
constexpr const char* kShipToBlock[] = {"Shipto", "ship1", "ship2", "ship3", "ship4", "Label5"};

}  // namespace

report::Control& ShopLayout::caption(report::Section& s, const char* name, report::Twips x,
                                     report::Twips y, report::Twips w, report::Twips h,
                                     const char* text, double size) {
  report::Font font;
  font.size = size;
  font.bold = true;
  return s.addLabel(name, x, y, w, h, text).setFont(font).setWordWrap(false);
}

report::Control& ShopLayout::oneLine(report::Section& s, const std::string& name, report::Twips x,
                                     report::Twips y, report::Twips w, report::Twips h, double size,
                                     report::Alignment alignment) {
  report::Font font;
  font.size = size;
  return s.addField(name, x, y, w, h)
      .setCanGrow(false)
      .setWordWrap(false)
      .setFont(font)
      .setAlignment(alignment);
}

// White is what remains when the settings give no back colour; the "BG" tag marks the control for
// applyColourSettings.
report::Control& ShopLayout::coloured(report::Section& s, const std::string& name, report::Twips x,
                                      report::Twips y, report::Twips w, report::Twips h) {
  return oneLine(s, name, x, y, w, h)
      .setTag("BG")
      .setBackStyle(report::BackStyle::Normal)
      .setBackColor(report::kWhite);
}

report::Control& ShopLayout::picture(report::Section& s, const char* name, report::Twips x,
                                     report::Twips y, report::Twips w, report::Twips h) {
  return s.addImage(name, x, y, w, h)
      .setSizeMode(report::SizeMode::Zoom)
      .setPictureAlignment(report::PictureAlignment::Center);
}

void ShopLayout::fillSharedHeader(const Record& r) {
  for (const auto& h : kSharedHeaderFields) control(h.control).setText(r.field(h.field));
}

void ShopLayout::choosePrinter(const std::string& terminal) {
  if (!state_.viewMode)
    ReportOutput(*this, state_, copies_).choosePrinter(terminal, kShopReceiptPrinterColumn);
}

// The order matters: prepareData adds the data fields and empties texts, so running it after
// readAll would wipe what was read. When readAll returns false the logo is skipped.
void ShopLayout::dataInitialize() {
  initialise([&] {
    applyColourSettings(pageHeader(), {});
    openRequest(requestPath(RequestPlace::StoreTemp));
    prepareData();
    if (!makeReader()->readAll(input_)) return;
    placeLogo();
  });
}

// The wide logo wins when both were found. A logo covers the area of the four store address lines,
// so they are hidden only when one is placed; with neither, the address stays.
void ShopLayout::placeLogo() {
  const StorePictures& pictures = state_.pictures;
  if (pictures.wideLogo.isFound())
    control("Logo2").setPicture(report::Picture::load(pictures.wideLogo.path)).setVisible(true);
  else if (pictures.logo.isFound())
    control("logo1").setPicture(report::Picture::load(pictures.logo.path)).setVisible(true);
  else
    return;
  for (int i = 1; i <= 4; ++i) control("Store" + std::to_string(i)).setVisible(false);
}

// Shipto holds "H" field 15 by now, so an account of "0" hides the account, its four address lines
// and the caption.
void ShopLayout::reportStart() {
  try {
    if (platform::Val(control("Shipto").text()) == 0)
      for (const char* name : kShipToBlock) control(name).setVisible(false);
  } catch (const std::exception& e) {
    noteFailure(e);
    abandonRun();
  }
}

void ShopLayout::reportEnd() {
  try {
    if (state_.viewMode) {
      input_.close();
      return;
    }
    ReportOutput output(*this, state_, copies_);
    output.preparePrinter();
    const auto folder = pdfFolder();
    // Both conditions must hold for an export: the request asks for a PDF and the layout has a
    // folder. A layout that returns none ignores pdfFlag.
    output.printCopies(state_.pdfFlag ? folder : std::nullopt);
    // Closing comes last, so an exception while printing skips it.
    input_.close();
  } catch (const std::exception& e) {
    // A failed print or export is a report error: the request stays for the reject log.
    noteFailure(e);
  }
}

}  // namespace reports
