/*
 * Checks the request, then has the pages drawn and writes them through QSaveFile, which collects
 * the data in a temporary file until commit().
 */
#include "components/report/pdf_export.h"

#include <QSaveFile>
#include <filesystem>

#include "components/report/pdf_writer.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace report {

void PdfExport::Export(const PageCollection& pages) const {
  if (FileName.empty()) throw platform::Error(5, "PDF", "No file name for the PDF");
  if (pages.count() == 0) throw platform::Error(5, "PDF", "There are no pages to export");
  auto host = platform::toHostPath(FileName);
  if (!host) throw platform::Error::runtime(52, "PDF");
  std::error_code ec;
  // With ec given, a failed lookup returns false instead of throwing, and so counts as a missing
  // folder.
  if (!std::filesystem::is_directory(host->parent_path(), ec))
    throw platform::Error::runtime(76, "PDF");
  QSaveFile file(QString::fromStdString(host->string()));
  if (!file.open(QIODevice::WriteOnly)) throw platform::Error::runtime(75, "PDF");
  const QByteArray pdf = pages.rendering().document(pages, Title);
  // Leaving without a commit, by this throw or one from document(), discards the temporary file
  // and keeps an earlier PDF.
  if (file.write(pdf) != pdf.size() || !file.commit()) throw platform::Error::runtime(75, "PDF");
}

}  // namespace report
