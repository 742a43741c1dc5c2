/*
 * Builds the page header of the laser form of the invoice, control by control, and hands the base
 * class the sizes in which this form differs. No request data is filled in here: the reader later
 * sets the texts by control name, so renaming a control means changing the reader too. Page number
 * and page count are bound to their fields instead.
 */
#include "reports/laser.h"

namespace reports {

using report::Alignment;
using report::PageValue;
using report::Section;
using report::Twips;

Laser::Laser(ReportState& state) : InvoiceLayout(state, Form::Laser, kReportFooterHeight, 8910) {
  Section& h = pageHeader();
  h.setHeight(kPageHeaderHeight);

  // Both logos share the space of the store address and stay hidden until a picture is placed.
  logoImage(h, "Logo1", 3600, 0, 4400, 2200).setVisible(false);
  logoImage(h, "Logo2", 2070, 0, 7560, 2160).setVisible(false);
  textField(h, "Store1", 2070, 360, 7560, 330, 13, Alignment::Center).setFont({"Arial", 13, true});
  // Store2 begins at 420 + 270 = 690, where Store1 ends (360 + 330).
  for (int i = 1; i < 4; ++i)
    textField(h, "Store" + std::to_string(i + 1), 2070, 420 + 270 * i, 7560, 270, 10,
              Alignment::Center);

  // Shipping line; the void mark and the copy name sit to its right and below it.
  constexpr Twips shipTop = 2250;
  plainLabel(h, "Label35", 0, shipTop, 1260, 270, "Shipped VIA:");
  textField(h, "Via", 1260, shipTop, 2520, 270);
  plainLabel(h, "Label37", 3870, shipTop, 1080, 270, "Department:");
  textField(h, "Dept", 4950, shipTop, 1080, 270);
  plainLabel(h, "lblTAXID", 6120, shipTop, 1170, 270, "Tax Exempt #").setVisible(false);
  textField(h, "TAXID", 7290, shipTop, 2790, 270).setVisible(false);
  voidLabel(h, 10170, 2160, 1260, 540, 22);

  // One strip of eight header boxes.
  constexpr Twips stripTop = 3060, valueTop = 3330, boxWidth = 1440;
  h.addShape("Shape3", 0, stripTop, 11520, 540);
  // Titles and values are matched by position: entry i of each list shares the box at 1440 * i.
  // Eight boxes of 1440 fill the strip's 11520; the eighth has no entry in values because three
  // controls of its own show the page number, "of" and the page count.
  const char* titles[][2] = {{"Label43", "DATE"},       {"Label44", "TIME"},
                             {"Label45", "SALESMAN"},   {"Label46", "STORE"},
                             {"lblInvoice", "INVOICE"}, {"Label48", "P/O NUMBER"},
                             {"Label49", "WORK ORDER"}, {"Label50", "PAGE"}};
  for (int i = 0; i < 8; ++i)
    titleLabel(h, titles[i][0], boxWidth * i, stripTop, boxWidth, 270, titles[i][1]);
  const char* values[] = {"HdrDate",    "Time",  "HdrCMSM",  "HdrStore",
                          "HdrInvoice", "HdrPO", "WorkOrder"};
  for (int i = 0; i < 7; ++i)
    textField(h, values[i], boxWidth * i + 45, valueTop, boxWidth - 90, 270, 10, Alignment::Center);
  h.control("HdrInvoice").setFont({"Arial", 10, true});
  textField(h, "Pageno", 10080, valueTop, 540, 270, 10, Alignment::Right)
      .setPageValue(PageValue::PageNumber);
  plainLabel(h, "Label34", 10620, valueTop, 270, 270, "of", 10).setAlignment(Alignment::Center);
  textField(h, "Tpages", 10890, valueTop, 540, 270).setPageValue(PageValue::PageCount);

  // Bill-to and ship-to boxes.
  constexpr Twips addrTop = 3690, addrHeight = 1620, lineStep = 255;
  h.addShape("Shape1", 0, addrTop, 5670, addrHeight);
  titleLabel(h, "Label17", 0, addrTop, 2160, 270, "   BILL TO ACCOUNT:")
      .setAlignment(Alignment::Left);
  colouredField(h, "HdrBillto", 2160, addrTop, 3510, 270);
  for (int i = 0; i < 4; ++i)
    textField(h, "Bill" + std::to_string(i + 1), 90, addrTop + 300 + lineStep * i, 5490, lineStep);
  // The phone is the fifth line: it starts at 5010 and ends at 5265, just inside the box, which
  // ends at 5310.
  textField(h, "btPhone", 90, addrTop + 300 + lineStep * 4, 5490, lineStep);
  h.addShape("Shape2", 5850, addrTop, 5670, addrHeight);
  titleLabel(h, "Label18", 5850, addrTop, 2160, 270, "   SHIP TO ACCOUNT:")
      .setAlignment(Alignment::Left);
  colouredField(h, "HdrShipto", 8010, addrTop, 3510, 270);
  for (int i = 0; i < 4; ++i)
    textField(h, "Ship" + std::to_string(i + 1), 5940, addrTop + 300 + lineStep * i, 5490,
              lineStep);
  textField(h, "stPhone", 5940, addrTop + 300 + lineStep * 4, 5490, lineStep);

  for (int i = 0; i < 3; ++i)
    textField(h, "Msg" + std::to_string(i + 1), 0, 5400 + 240 * i, 7470, 240, 9);
  textField(h, "HdrATTN", 7560, 5400, 3960, 240, 9);

  // With a header height of 6408 the titles start at 6138, right below the last message line,
  // which ends at 6120.
  columnTitles(h, kPageHeaderHeight - 270);
}

}  // namespace reports
