#pragma once
// PDF export of a page collection to a file named by a Windows path.
#include <string>

#include "components/report/display_list.h"

namespace report {

class PdfExport {
 public:
  std::string FileName;    // Windows path of the file to write
  int AcrobatVersion = 0;  // kept as set; every version writes PDF 1.4, which every reader opens
  std::string Title;       // the document's title, as readers show it

  // Writes the pages; the file is replaced only when the whole document was written. Raises
  // platform::Error: 5 without pages or file name, 76 "Path not found" when the folder does not
  // exist, 75 "Path/File access error" when the file cannot be written.
  void Export(const PageCollection& pages) const;
};

}  // namespace report
