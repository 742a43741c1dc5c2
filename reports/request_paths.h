#pragma once
// Every path the report code builds from the settings and the request. Paths are Windows path
// texts joined by concatenation; outside text (request names, invoice numbers, data-set numbers)
// is checked before it becomes part of one.
#include <string>
#include <string_view>

#include "common/store_folder.h"

namespace reports {

// Default logos when the request names no data set.
inline constexpr std::string_view kDefaultLogoFolder =
    "C:\\Program Files\\Brightmoor Software, Inc\\";
// PDF folders under the link root.
inline constexpr std::string_view kInvoicePdfFolder = "\\tresk\\invoice\\";
inline constexpr std::string_view kShopPdfFolder = "\\tresk\\shoprec\\";

// "\\" + server + "\VOXHUB\" + name: an "INV_" request in the viewer.
std::string ViewRequestPath(std::string_view server, std::string_view requestName);
// Store folder + "temp\" + name: every request in the print program, and the shop requests in
// both programs. The store folder is the one the spooler serves (common::ReadSettings), so the
// print program finds a request where the spooler claimed it.
std::string StoreTempRequestPath(std::string_view storeFolder, std::string_view requestName);

// "\\" + server + "\KELLINK\KEL" + data-set number: the link root of a data set.
std::string DataSetLinkRoot(std::string_view server, std::string_view dataSet);
// "\\" + server + "\" + catalog share + "\tresk" + data-set number + "\": the store's pictures.
std::string StorePictureFolder(std::string_view server, std::string_view catalogShare,
                               std::string_view dataSet);
// A data-set number is one or more digits, so it can only name its own folders.
bool IsDataSetNumber(std::string_view text);

// Link root + "\KELPRINTERS".
std::string PrinterTablePath(std::string_view linkRoot);
// Link root + "\sign\invoice\" + invoice number + ".jpg".
std::string InvoiceSignaturePath(std::string_view linkRoot, std::string_view invoiceNumber);
// Link root + "\sign\shop\SR" + shop reference + ".jpg".
std::string ShopSignaturePath(std::string_view linkRoot, std::string_view shopReference);

using common::IsPlainFileName;
// The last component of a path ("INV_1.TXT" of "tresk2\temp\INV_1.TXT").
std::string FileNamePart(std::string_view path);

// Link root + PDF folder + the request's file name with ".PDF" for its ".txt" ending.
std::string PdfPath(std::string_view linkRoot, std::string_view pdfFolder,
                    std::string_view requestName);
// The request path with ".log" for its ".txt" ending, in the store's "reject" folder when the
// request lies in a folder named "temp", otherwise beside the request.
std::string RejectLogPath(std::string_view requestPath);

}  // namespace reports
