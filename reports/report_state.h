#pragma once
// The program-wide state of a report program: what the start fills before a layout runs
// (settings, printer table, colours, request, pictures, mode) and what the layouts leave for the
// start and for each other (error texts, flags, copy names, the chosen printer). One object per
// run; the start owns it and every layout reads and writes it by reference.
#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "common/settings.h"
#include "reports/printer_table.h"

namespace reports {

// A picture the start looked up: the Windows path and the name a directory search of that path
// returned (empty when there is no such file or folder).
struct StorePicture {
  std::string path;
  std::string found;

  bool isFound() const { return !found.empty(); }
  void clear() {
    path.clear();
    found.clear();
  }
};

struct StorePictures {
  StorePicture logo;  // also the cash receipt's logo
  StorePicture wideLogo;
  StorePicture voidWatermark;
  StorePicture quoteWatermark;
  StorePicture overlay;
  StorePicture voidOverlay;
};

inline constexpr int kCopyNameCount = 4;
// Colour settings that leave a layout's own colours alone.
inline constexpr int32_t kNoColor = -1;

// What the "*" record asks of one report's printing.
struct CopySettings {
  bool promptFlag = false;   // ask for the printer before the first copy
  std::string promptReason;  // why: the terminal's printer and what is wrong with it
  int32_t copyCount = 0;
};

struct ReportState {
  // Workstation settings.
  std::string server;
  std::string storeDigit;  // last character of Directory
  // The store the spooler serves, where print-mode requests wait in "temp\" and reject logs go
  // (common::ServedStoreNumber), with its trailing backslash.
  std::string storeFolder;
  std::string catalogShare;
  std::string linkRoot;  // replaced by the data-set link root for an "INV_" request that has one

  PrinterTable printers;
  int32_t foreColor = kNoColor;  // 0x00BBGGRR, or kNoColor
  int32_t backColor = kNoColor;

  std::string requestName;  // the command line, unchanged
  std::string requestPath;  // the path the request was (or was to be) opened at
  bool viewMode = false;    // true in the viewer, false in the print program

  // Failure texts: the record error names the record that failed (it begins with a blank);
  // any report error text makes the start write the reject log.
  std::string recordError;
  std::string reportError;

  // Set by the "*" and "#" records.
  bool pdfFlag = false;
  bool signatureFlag = false;
  std::array<std::string, kCopyNameCount> copyNames;

  // The printer the last "H" record chose (empty when none).
  std::string chosenPrinter;

  StorePictures pictures;

  void applySettings(const common::WorkstationSettings& s);
  // Copy name n (1 to 4); platform::Error 9 outside that range.
  const std::string& copyName(int n) const;
  void setCopyName(int n, std::string name);
};

// The text a failure leaves as the report error: the description of a platform::Error (its
// number when it has none), otherwise the exception's own text; never empty.
std::string FailureDescription(const std::exception& e);

}  // namespace reports
