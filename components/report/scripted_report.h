#pragma once
// For tests: a report whose events record their names and call scripted handlers.
#include <functional>
#include <string>
#include <vector>

#include "components/report/report.h"

namespace report {

class ScriptedReport : public Report {
 public:
  std::function<void()> onDataInitialize;
  std::function<void()> onReportStart;
  std::function<void(bool&)> onFetch;  // default: no rows
  std::function<void(Section&)> onFormat;
  std::function<void()> onReportEnd;
  std::vector<std::string> events;  // "dataInitialize", "fetch", "format:Detail", ...

  // A fetch handler that delivers `rows` rows, calling `fill(row)` (from 1) for each.
  void deliverRows(int rows, std::function<void(int)> fill) {
    onFetch = [this, rows, fill = std::move(fill)](bool& eof) {
      if (++fetched_ > rows) {
        eof = true;
        return;
      }
      fill(fetched_);
    };
  }

 protected:
  void dataInitialize() override {
    events.push_back("dataInitialize");
    if (onDataInitialize) onDataInitialize();
  }
  void reportStart() override {
    events.push_back("reportStart");
    if (onReportStart) onReportStart();
  }
  void fetchData(bool& eof) override {
    events.push_back("fetch");
    if (onFetch)
      onFetch(eof);
    else
      eof = true;
  }
  void sectionFormat(Section& section) override {
    events.push_back("format:" + section.name());
    if (onFormat) onFormat(section);
  }
  void reportEnd() override {
    events.push_back("reportEnd");
    if (onReportEnd) onReportEnd();
  }

 private:
  int fetched_ = 0;
};

}  // namespace report
