/*
 * Builds the page header of the invoice form, after the base constructor has built the detail rows
 * and report footer. Positions come from a few shared constants in twips, so titles, values and
 * rules move together. The base class later finds controls such as "CRT", "Dept", "lblVoid",
 * "Logo1" and "Store1" by name, so a name changed here must change there too.
 */
#include "reports/invoice.h"

namespace reports {

using report::Alignment;
using report::PageValue;
using report::Section;
using report::Twips;

// The remark width of 8900 starts at the part column: 2610 + 8900 = 11510, just inside the right
// edge at 11520.
Invoice::Invoice(ReportState& state)
    : InvoiceLayout(state, Form::Invoice, kReportFooterHeight, 8900) {
  Section& h = pageHeader();
  h.setHeight(kPageHeaderHeight);

  // Header boxes: DATE, ACCOUNT, SALESMAN, STORE, P/O NUMBER, SPECIAL INFORMATION.
  constexpr Twips boxTop = 2430, valueTop = 2700, boxBottom = 2970;
  // Seven edges bound six boxes: box i runs from `edges[i]` to `edges[i + 1]`, so ACCOUNT, box 1,
  // is 3240 - 1440 = 1800 wide.
  constexpr Twips edges[] = {0, 1440, 3240, 4680, 5760, 7920, 11520};
  titleLabel(h, "lblInvoice", 9540, 0, 1980, 360, "INVOICE").setFont({"Arial", 12, true});
  titleLabel(h, "Label2", edges[0], boxTop, edges[1] - edges[0], 270, "DATE");
  titleLabel(h, "Label4", edges[1], boxTop, edges[2] - edges[1], 270, "ACCOUNT");
  titleLabel(h, "Label5", edges[2], boxTop, edges[3] - edges[2], 270, "SALESMAN");
  titleLabel(h, "Label6", edges[3], boxTop, edges[4] - edges[3], 270, "STORE");
  titleLabel(h, "Label7", edges[4], boxTop, edges[5] - edges[4], 270, "P/O NUMBER");
  titleLabel(h, "Label8", edges[5], boxTop, edges[6] - edges[5], 270, "SPECIAL INFORMATION");

  // Sold-to and ship-to boxes.
  constexpr Twips addrTop = 3150, addrHeight = 1620, lineStep = 255;
  h.addShape("Shape1", 0, addrTop, 5670, addrHeight);
  titleLabel(h, "Label17", 0, addrTop, 1260, 270, " SOLD TO: ").setAlignment(Alignment::Left);
  // The lines start at 3465, 3720, 3975 and 4230. The next step, 4485, is left for the phone
  // field, which ends at 4740, inside the box bottom at 4770.
  for (int i = 0; i < 4; ++i)
    textField(h, "Bill" + std::to_string(i + 1), 90, addrTop + 315 + lineStep * i, 5490, lineStep);
  h.addShape("Shape2", 5850, addrTop, 5670, addrHeight);
  for (int i = 0; i < 4; ++i)
    textField(h, "Ship" + std::to_string(i + 1), 5940, addrTop + 315 + lineStep * i, 5490,
              lineStep);
  titleLabel(h, "Label18", 5850, addrTop, 1260, 270, " SHIP TO: ").setAlignment(Alignment::Left);

  h.addShape("Shape3", 0, boxTop, 11520, boxBottom - boxTop);
  // The titles are 270 high, so starting at 6330 - 270 = 6060 they end exactly where the first
  // detail row begins.
  columnTitles(h, kPageHeaderHeight - 270);
  h.addLine("Line5", 0, valueTop, 11520, valueTop);
  // Only the five inner edges get a rule, named "Line6" to "Line10"; "Shape3" already draws the
  // outer frame.
  for (int i = 1; i <= 5; ++i)
    h.addLine("Line" + std::to_string(i + 5), edges[i], boxTop, edges[i], boxBottom);

  // The store's address where no logo is placed.
  textField(h, "Store1", 3150, 270, 5940, 330, 13, Alignment::Center).setFont({"Arial", 13, true});
  // "Store2" starts at 330 + 270 = 600, where "Store1" ends (270 + 330).
  for (int i = 1; i < 4; ++i)
    textField(h, "Store" + std::to_string(i + 1), 3150, 330 + 270 * i, 5940, 270, 10,
              Alignment::Center);

  // Places a value in the lower half of a header box, 45 twips in from each side: box 0 gives x =
  // 45 and width 1440 - 90 = 1350.
  auto value = [&](const char* name, int box) {
    textField(h, name, edges[box] + 45, valueTop, edges[box + 1] - edges[box] - 90, 270, 10,
              Alignment::Center);
  };
  value("HdrBillto", 1);
  value("HdrDate", 0);
  textField(h, "HdrInvoice", 9540, 360, 1980, 330, 12, Alignment::Center)
      .setFont({"Arial", 12, true});
  value("HdrCMSM", 2);
  value("HdrStore", 3);
  value("HdrPO", 4);
  value("HdrATTN", 5);

  plainLabel(h, "Label33", 9540, 720, 540, 225, "Page");
  textField(h, "Pageno", 10080, 720, 450, 225, 8, Alignment::Center)
      .setPageValue(PageValue::PageNumber);
  plainLabel(h, "Label34", 10530, 720, 360, 225, "of").setAlignment(Alignment::Center);
  textField(h, "Tpages", 10890, 720, 630, 225, 8).setPageValue(PageValue::PageCount);

  for (int i = 0; i < 3; ++i)
    textField(h, "Msg" + std::to_string(i + 1), 0, 4860 + 255 * i, 11520, 255, 9);

  // Shipping line: via, time, department, tax exemption.
  constexpr Twips shipTop = 2070;
  plainLabel(h, "Label35", 0, shipTop, 1170, 270, "Shipped VIA:");
  textField(h, "Via", 1170, shipTop, 2160, 270);
  textField(h, "Time", 3960, shipTop, 1080, 270);
  // Continues the title strip of the ship-to box: its label ends at 5850 + 1260 = 7110, and 7110 +
  // 4410 reaches the right edge at 11520.
  colouredField(h, "HdrShipto", 7110, addrTop, 4410, 270);
  plainLabel(h, "Label36", 3420, shipTop, 540, 270, "Time:");
  plainLabel(h, "Label37", 5130, shipTop, 1080, 270, "Department:");
  textField(h, "Dept", 6210, shipTop, 1080, 270);
  // Never meant to be seen: it holds the text that `terminalNumber()` returns for this form.
  textField(h, "CRT", 0, 1710, 630, 270).setVisible(false);
  logoImage(h, "Logo1", 3870, 0, 3960, 1980);
  colouredField(h, "HdrBillto2", 1260, addrTop, 4410, 270);
  textField(h, "btPhone", 90, addrTop + 315 + lineStep * 4, 5490, lineStep);
  textField(h, "stPhone", 5940, addrTop + 315 + lineStep * 4, 5490, lineStep);
  voidLabel(h, 9540, 990, 1890, 900, 28);
  textField(h, "TaxID", 8550, shipTop, 2970, 270).setVisible(false);
  plainLabel(h, "lblTAXID", 7380, shipTop, 1170, 270, "Tax Exempt #: ").setVisible(false);
  // Overlaps "Logo1" and the store address, so it starts hidden; `placeLegalAndLogos()` shows it
  // when a wide logo is found.
  logoImage(h, "Logo2", 2160, 0, 7110, 1980).setVisible(false);
}

}  // namespace reports
