/*
 * Joins Windows path texts by concatenation and splits them at separators, with no disk access and
 * no state. The link-root functions begin their own part with a backslash, so a root is passed
 * without a closing one, as DataSetLinkRoot returns it; StorePictureFolder does end in one, ready
 * for a file name. The joins don't inspect their arguments, so outside text has to be checked
 * beforehand, a data-set number with IsDataSetNumber.
 */
#include "reports/request_paths.h"

#include "common/store_folder.h"

#include "platform/text.h"

namespace reports {

namespace {
std::string str(std::string_view s) { return std::string(s); }
}  // namespace

std::string ViewRequestPath(std::string_view server, std::string_view requestName) {
  return "\\\\" + str(server) + "\\VOXHUB\\" + str(requestName);
}

std::string StoreTempRequestPath(std::string_view storeFolder, std::string_view requestName) {
  return common::StorePath(storeFolder, common::kStoreTemp, requestName);
}

std::string DataSetLinkRoot(std::string_view server, std::string_view dataSet) {
  return "\\\\" + str(server) + "\\KELLINK" + "\\KEL" + str(dataSet);
}

std::string StorePictureFolder(std::string_view server, std::string_view catalogShare,
                               std::string_view dataSet) {
  return "\\\\" + str(server) + "\\" + str(catalogShare) + "\\tresk" + str(dataSet) + "\\";
}

// The empty text is refused first because the loop would accept it. Comparing with '0' and '9'
// admits no sign, blank or dot: "7" passes, "7a" doesn't.
bool IsDataSetNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string PrinterTablePath(std::string_view linkRoot) { return str(linkRoot) + "\\KELPRINTERS"; }

std::string InvoiceSignaturePath(std::string_view linkRoot, std::string_view invoiceNumber) {
  return str(linkRoot) + "\\sign\\invoice\\" + str(invoiceNumber) + ".jpg";
}

std::string ShopSignaturePath(std::string_view linkRoot, std::string_view shopReference) {
  return str(linkRoot) + "\\sign\\shop\\SR" + str(shopReference) + ".jpg";
}

// Without a separator the whole text is the name; a path that ends in one gives an empty name.
std::string FileNamePart(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  return str(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Dropping the request's folders keeps the result inside pdfFolder.
std::string PdfPath(std::string_view linkRoot, std::string_view pdfFolder,
                    std::string_view requestName) {
  return str(linkRoot) + str(pdfFolder) +
         common::ReplaceTextEnding(FileNamePart(requestName), ".PDF");
}

std::string RejectLogPath(std::string_view requestPath) {
  const size_t slash = requestPath.find_last_of('\\');
  if (slash == std::string_view::npos) return common::ReplaceTextEnding(requestPath, ".log");
  std::string folder = str(requestPath.substr(0, slash));
  const std::string name = common::ReplaceTextEnding(requestPath.substr(slash + 1), ".log");
  // Only the request's own folder moves: "...\tresk2\temp" becomes "...\tresk2\reject".
  const size_t parent = folder.find_last_of('\\');
  // The whole last component is compared, so "temporary" doesn't match; parent + 1 keeps the
  // backslash before "reject".
  if (parent != std::string::npos && platform::equalsNoCase(folder.substr(parent + 1), "temp"))
    folder = folder.substr(0, parent + 1) + "reject";
  return folder + "\\" + name;
}

}  // namespace reports
