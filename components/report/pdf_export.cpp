#include "components/report/pdf_export.h"

#include <unistd.h>

#include <QSaveFile>
#include <filesystem>

#include "components/report/pdf_writer.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace report {

PreparedPdf::PreparedPdf(std::unique_ptr<QSaveFile> file) : file_(std::move(file)) {}
PreparedPdf::PreparedPdf(PreparedPdf&&) noexcept = default;
PreparedPdf& PreparedPdf::operator=(PreparedPdf&&) noexcept = default;
// An uncommitted file is discarded with its QSaveFile.
PreparedPdf::~PreparedPdf() = default;

void PreparedPdf::commit() {
  if (!file_ || !file_->commit()) throw platform::Error::runtime(75, "PDF");
  file_.reset();
}

PreparedPdf PdfExport::Prepare(const PageCollection& pages) const {
  if (FileName.empty()) throw platform::Error(5, "PDF", "No file name for the PDF");
  if (pages.count() == 0) throw platform::Error(5, "PDF", "There are no pages to export");
  auto host = platform::toHostPath(FileName);
  if (!host) throw platform::Error::runtime(52, "PDF");
  std::error_code ec;
  if (!std::filesystem::is_directory(host->parent_path(), ec))
    throw platform::Error::runtime(76, "PDF");
  auto file = std::make_unique<QSaveFile>(QString::fromStdString(host->string()));
  if (!file->open(QIODevice::WriteOnly)) throw platform::Error::runtime(75, "PDF");
  const QByteArray pdf = pages.rendering().document(pages, Title);
  // The bytes reach the disk here, so the commit only has to name them.
  if (file->write(pdf) != pdf.size() || !file->flush() || ::fdatasync(file->handle()) != 0)
    throw platform::Error::runtime(75, "PDF");
  return PreparedPdf(std::move(file));
}

void PdfExport::Export(const PageCollection& pages) const { Prepare(pages).commit(); }

}  // namespace report
