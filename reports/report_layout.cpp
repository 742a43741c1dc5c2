/*
 * Carries out the steps the layouts have in common: choosing and opening the request, painting
 * colours, placing the watermark and ending a failed run. They take their settings from the shared
 * ReportState and leave the request path and the error text there.
 */
#include "reports/report_layout.h"

#include "reports/request_paths.h"

namespace reports {

std::string ReportLayout::requestPath(RequestPlace place) const {
  if (place == RequestPlace::ViewOrStoreTemp && state_.viewMode)
    return ViewRequestPath(state_.server, state_.requestName);
  return StoreTempRequestPath(state_.storeFolder, state_.requestName);
}

void ReportLayout::openRequest(const std::string& path) {
  // Stored before open() can throw, so the path is known even when the request is missing.
  state_.requestPath = path;
  input_.open(path);
}

void ReportLayout::abandonRun() {
  // An exception from closing must not keep cancel() from running.
  try {
    input_.close();
  } catch (...) {
  }
  cancel();
}

// Only the low 24 bits survive: 0x0100FF00 becomes 0x00FF00.
report::Color ToColor(int32_t setting) { return static_cast<report::Color>(setting) & 0xFFFFFF; }

void ReportLayout::applyColourSettings(report::Section& section,
                                       std::initializer_list<std::string_view> alsoNamed) {
  // Without a background, a foreground setting is ignored too.
  if (state_.backColor == kNoColor) return;
  auto paint = [this](report::Control& c) {
    c.setBackColor(ToColor(state_.backColor));
    if (state_.foreColor != kNoColor) c.setForeColor(ToColor(state_.foreColor));
  };
  for (int i = 0; i < section.count(); ++i)
    if (section.control(i).tag() == "BG") paint(section.control(i));
  for (auto name : alsoNamed) paint(control(name));
}

void ReportLayout::setWatermarkFile(const std::string& path, report::PictureAlignment alignment,
                                    report::SizeMode mode) {
  setWatermarkSizeMode(mode);
  setWatermarkAlignment(alignment);
  setWatermark(report::Picture::load(path));
}

void ReportLayout::clearWatermark(report::PictureAlignment alignment, report::SizeMode mode) {
  setWatermarkSizeMode(mode);
  setWatermarkAlignment(alignment);
  setWatermark(report::Picture());
}

void ReportLayout::noteFailure(const std::exception& e) {
  // The first failure wins; later ones do not overwrite its text.
  if (state_.reportError.empty()) state_.reportError = FailureDescription(e);
}

}  // namespace reports
