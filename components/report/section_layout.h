#pragma once
// Lays out one instance of a section: the display items of its visible controls as they stand
// now (texts, data values, pictures), relative to the section's top left corner, and the height
// the instance takes once multi-line text has grown it.
#include <map>
#include <string>
#include <vector>

#include "components/report/barcode.h"
#include "components/report/data_fields.h"
#include "components/report/display_list.h"
#include "components/report/section.h"
#include "components/report/text_metrics.h"

namespace report {

struct SectionBlock {
  Twips height = 0;
  DisplayList items;
  // Text items that show the page number or the page count, filled in when known.
  struct PageValueSlot {
    size_t item;
    PageValue value;
    Alignment alignment;
  };
  std::vector<PageValueSlot> pageValues;
};

class SectionLayout {
 public:
  SectionBlock layout(const Section& section, const DataFields& fields);
  TextMetrics& metrics() { return metrics_; }

 private:
  const Barcode& barcode(const std::string& value);

  TextMetrics metrics_;
  std::map<std::string, Barcode> barcodes_;
};

// Sets the text of an item and places it in its box by the alignment.
void setItemText(TextItem& item, const std::string& text, Alignment alignment);

}  // namespace report
