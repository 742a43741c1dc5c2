#pragma once
// What every report layout shares: the program-wide state, the open request file, the "*"
// record's print settings, and the handling of a failed data initialisation (a failure becomes
// the report error text, the request is closed and the run cancelled, so the start writes the
// reject log instead of showing or printing an empty report).
#include <initializer_list>
#include <string>
#include <string_view>

#include "components/report/report.h"
#include "reports/report_input.h"
#include "reports/report_state.h"

namespace reports {

// The red of the void marks.
inline constexpr report::Color kVoidRed = report::rgb(192, 0, 0);

// The layouts' face (Arial) in `size` points.
inline report::Font layoutFont(double size, bool bold = false) {
  report::Font f;
  f.size = size;
  f.bold = bold;
  return f;
}

// A record field and the control it fills.
struct HeaderField {
  int field;
  const char* control;
};

// Where a layout finds its request.
enum class RequestPlace {
  ViewOrStoreTemp,  // the viewer: "\\server\VOXHUB\" + name; printing: the store's "temp\"
  StoreTemp,        // the store's "temp\" in both programs (shop layouts)
};

class ReportLayout : public report::Report {
 public:
  explicit ReportLayout(ReportState& state) : state_(state) {}

  ReportState& state() { return state_; }
  const CopySettings& copySettings() const { return copies_; }
  ReportInput& input() { return input_; }

  // True once a report error text is set.
  bool failed() const { return !state_.reportError.empty(); }

 protected:
  // The request path for this program's mode.
  std::string requestPath(RequestPlace place) const;
  // Keeps `path` as the request path (the start logs or deletes by it) and opens it.
  void openRequest(const std::string& path);

  // Runs data initialisation steps. A failure in them becomes the report error text; when a
  // report error text is set afterwards, abandonRun() ends the run.
  template <typename Steps>
  void initialise(Steps&& steps) {
    try {
      steps();
    } catch (const std::exception& e) {
      if (state_.reportError.empty()) state_.reportError = FailureDescription(e);
    }
    if (failed()) abandonRun();
  }
  // Closes the request file and cancels the run.
  virtual void abandonRun();

  // The colour settings, when the background colour is not "none": every control of `section`
  // tagged "BG" and every control named in `alsoNamed` gets the background colour, and the
  // foreground colour when that is set too.
  void applyColourSettings(report::Section& section,
                           std::initializer_list<std::string_view> alsoNamed);

  // The watermark from a picture file, with the placement settings the layouts use.
  void setWatermarkFile(const std::string& path, report::PictureAlignment alignment,
                        report::SizeMode mode);
  void clearWatermark(report::PictureAlignment alignment, report::SizeMode mode);

  // A failure in a later event: its description becomes the report error text.
  void noteFailure(const std::exception& e);

  ReportState& state_;
  ReportInput input_;
  CopySettings copies_;
};

// A colour setting as the engine's colour (0x00BBGGRR).
report::Color ToColor(int32_t setting);

}  // namespace reports
