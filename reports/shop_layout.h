#pragma once
// What the shop receipt and the shop quote share: the request in the store's "temp\" folder in
// both programs, the colour settings on the page header's "BG" controls, the shop's logo in
// place of the store's address, the header fields 2 to 29, the shop receipt printer of the
// terminal, the ship-to block hidden when there is no ship-to account, and output as one print
// job of the requested copies.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "reports/report_input.h"
#include "reports/report_layout.h"
#include "reports/report_reader.h"

namespace reports {

class ShopLayout : public ReportLayout {
 public:
  // Fills the controls that "H" fields 2 to 29 give both shop layouts.
  void fillSharedHeader(const Record& record);
  // In print mode, the printer for the terminal number of the "H" record.
  void choosePrinter(const std::string& terminal);

 protected:
  explicit ShopLayout(ReportState& state) : ReportLayout(state) {}

  // Control styles of both layouts: a bold caption, a one-line field that keeps its box, a field
  // tagged "BG" whose back colour the colour settings replace, and a logo picture.
  static report::Control& caption(report::Section& s, const char* name, report::Twips x,
                                  report::Twips y, report::Twips w, report::Twips h,
                                  const char* text, double size = 9);
  static report::Control& oneLine(report::Section& s, const std::string& name, report::Twips x,
                                  report::Twips y, report::Twips w, report::Twips h,
                                  double size = 9,
                                  report::Alignment alignment = report::Alignment::Left);
  static report::Control& coloured(report::Section& s, const std::string& name, report::Twips x,
                                   report::Twips y, report::Twips w, report::Twips h);
  static report::Control& picture(report::Section& s, const char* name, report::Twips x,
                                  report::Twips y, report::Twips w, report::Twips h);

  // The layout's data fields and the texts it empties before reading.
  virtual void prepareData() = 0;
  virtual std::unique_ptr<ReportReader> makeReader() = 0;
  // The PDF folder under the link root, or none when the layout is never exported.
  virtual std::optional<std::string_view> pdfFolder() const = 0;

  void dataInitialize() override;
  void reportStart() override;
  void reportEnd() override;

 private:
  void placeLogo();
};

}  // namespace reports
