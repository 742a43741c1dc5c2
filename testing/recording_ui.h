#pragma once
// UI services for tests: records every message box and dialog and answers from a script.
// Installed while the object lives.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_services.h"

namespace testing_support {

class RecordingUi : public platform::UiServices {
 public:
  struct Message {
    std::string text;
    std::string title;
    uint32_t style;
  };

  RecordingUi() { platform::setUi(this); }
  ~RecordingUi() override { platform::setUi(nullptr); }

  // Scripted answers, used in order; when none is left a message box answers OK (or the first
  // button of its set) and a dialog is cancelled.
  std::deque<int> messageAnswers;
  std::deque<std::optional<std::string>> saveAsAnswers;
  std::deque<std::optional<uint32_t>> colorAnswers;
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::optional<platform::PrintChoice>> printAnswers;

  std::vector<Message> messages;
  std::vector<platform::SaveAsRequest> saveAsRequests;
  std::vector<uint32_t> colorRequests;
  std::vector<platform::OpenRequest> openRequests;
  std::vector<platform::PrintRequest> printRequests;

  int messageBox(const std::string& text, const std::string& title, uint32_t style) override {
    messages.push_back({text, title, style});
    if (!messageAnswers.empty()) {
      int a = messageAnswers.front();
      messageAnswers.pop_front();
      return a;
    }
    switch (style & platform::kMbButtonsMask) {
      case platform::kMbYesNo:
      case platform::kMbYesNoCancel: return platform::kIdYes;
      case platform::kMbRetryCancel: return platform::kIdRetry;
      case platform::kMbAbortRetryIgnore: return platform::kIdAbort;
      default: return platform::kIdOk;
    }
  }
  std::optional<std::string> saveAs(const platform::SaveAsRequest& r) override {
    saveAsRequests.push_back(r);
    return next(saveAsAnswers);
  }
  std::optional<std::string> openFile(const platform::OpenRequest& r) override {
    openRequests.push_back(r);
    return next(openAnswers);
  }
  std::optional<uint32_t> chooseColor(uint32_t initial) override {
    colorRequests.push_back(initial);
    return next(colorAnswers);
  }
  std::optional<platform::PrintChoice> printDialog(const platform::PrintRequest& r) override {
    printRequests.push_back(r);
    return next(printAnswers);
  }

 private:
  template <typename T>
  static std::optional<T> next(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
};

}  // namespace testing_support
