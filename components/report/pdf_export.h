#pragma once
// PDF export of a page collection to a file named by a Windows path.
#include <memory>
#include <string>

#include "components/report/display_list.h"

class QSaveFile;

namespace report {

// A written and synced PDF that is not yet in place under its name: commit() puts it there;
// dropping it leaves the folder as it was.
class PreparedPdf {
 public:
  explicit PreparedPdf(std::unique_ptr<QSaveFile> file);
  PreparedPdf(PreparedPdf&&) noexcept;
  PreparedPdf& operator=(PreparedPdf&&) noexcept;
  ~PreparedPdf();

  // Raises platform::Error 75 when the file cannot be put in place.
  void commit();

 private:
  std::unique_ptr<QSaveFile> file_;
};

class PdfExport {
 public:
  std::string FileName;    // Windows path of the file to write
  int AcrobatVersion = 0;  // kept as set; every version writes PDF 1.4, which every reader opens
  std::string Title;       // the document's title, as readers show it

  // Writes the pages; the file is replaced only when the whole document was written. Raises
  // platform::Error: 5 without pages or file name, 76 "Path not found" when the folder does not
  // exist, 75 "Path/File access error" when the file cannot be written.
  void Export(const PageCollection& pages) const;
  // Export in two steps: all the writing and its errors here, the file put in place by the
  // commit. The pages' drawing must not change meanwhile.
  PreparedPdf Prepare(const PageCollection& pages) const;
};

}  // namespace report
