#pragma once
// The invoice family: the layouts `Invoice` (layout letter "I") and `Laser` (letter "L", the
// laser-printer arrangement of the same document). They share their detail rows, report footer,
// reader, events and output; they differ in their page header (each builds its own) and in the
// few points that `form()` decides here:
//
//   point                          Invoice                        Laser
//   terminal number                the hidden field CRT           kept apart
//   work order (H field 29)        not used                       WorkOrder
//   "L" record                     skipped                        checked for length
//   overlay, invoice not void      Overlay.jpg                    Overlay.jpg
//   overlay, invoice void          OverlayVoid.jpg, else Overlay  OverlayVoid.jpg, else none
//   logos with the overlay found   placed as without it           none; store and legal blanked
//   copy name                      at 10120, 900                  at 10220, 2700, not on a void
//   Dept hidden at report end      in both modes                  in print mode
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "reports/line_collections.h"
#include "reports/report_layout.h"
#include "reports/report_output.h"

namespace reports {

class InvoiceLayout : public ReportLayout {
 public:
  enum class Form { Invoice, Laser };

  Form form() const { return form_; }
  // The detail lines read so far, padded at the end of the file; empty before the first one.
  int lineCount() const { return lineCount_; }
  const InvoiceDetailsSig* lines() const { return lines_.get(); }
  bool quoteFlag() const { return quoteFlag_; }
  // The terminal number of the "H" record.
  std::string terminalNumber();

  // Layout geometry, in twips.
  static constexpr report::Twips kDetailHeight = 270;
  static constexpr int kRowsPerPage = 26;  // a page break follows every 26th detail row

 protected:
  // Builds the detail section and the report footer; the derived layout builds its page header.
  InvoiceLayout(ReportState& state, Form form, report::Twips reportFooterHeight,
                report::Twips remarkWidth);

  void dataInitialize() override;
  void reportStart() override;
  void fetchData(bool& eof) override;
  void sectionFormat(report::Section& section) override;
  void reportEnd() override;

  // Control styles shared by the two page headers.
  static report::Control& titleLabel(report::Section& s, std::string name, report::Twips x,
                                     report::Twips y, report::Twips w, report::Twips h,
                                     std::string caption);
  static report::Control& plainLabel(report::Section& s, std::string name, report::Twips x,
                                     report::Twips y, report::Twips w, report::Twips h,
                                     std::string caption, double size = 8);
  static report::Control& textField(report::Section& s, std::string name, report::Twips x,
                                    report::Twips y, report::Twips w, report::Twips h,
                                    double size = 10,
                                    report::Alignment alignment = report::Alignment::Left);
  static report::Control& colouredField(report::Section& s, std::string name, report::Twips x,
                                        report::Twips y, report::Twips w, report::Twips h);
  static report::Control& logoImage(report::Section& s, std::string name, report::Twips x,
                                    report::Twips y, report::Twips w, report::Twips h);
  static report::Control& voidLabel(report::Section& s, report::Twips x, report::Twips y,
                                    report::Twips w, report::Twips h, double size);
  // The nine column titles over the detail rows, at `top`.
  static void columnTitles(report::Section& s, report::Twips top);

 private:
  friend class InvoiceReader;

  void buildDetail(report::Twips remarkWidth);
  void buildReportFooter(report::Twips height);
  void placeLegalAndLogos();
  std::optional<CopyStamp> copyStamp();
  InvoiceDetailsSig& linesForAdding();

  Form form_;
  std::unique_ptr<InvoiceDetailsSig> lines_;  // created on first use
  int16_t lineCount_ = 0;
  bool quoteFlag_ = false;
  std::string keptTerminal_;  // Laser: H field 28
  int32_t fetchCounter_ = 0;
  int32_t formatCounter_ = 0;
};

}  // namespace reports
