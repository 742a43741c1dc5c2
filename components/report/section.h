#pragma once
// A band of the report: report header, page header, detail, page footer or report footer, with
// its height in twips and its controls in stored order (the order they are drawn in).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/report/control.h"
#include "components/report/units.h"

namespace report {

class Report;

enum class SectionKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };
// What follows the section: 0 nothing, 2 a new page after it.
enum class NewPage { None = 0, After = 2 };

class Section {
 public:
  Section(Report& owner, SectionKind kind, std::string name);
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  SectionKind kind() const { return kind_; }
  const std::string& name() const { return name_; }

  // The height used the next time the section is laid out; a format handler may change it for
  // the instance being laid out.
  Twips height() const { return height_; }
  void setHeight(Twips h);  // platform::Error 380 when negative
  NewPage newPage() const { return newPage_; }
  void setNewPage(NewPage n) { newPage_ = n; }

  // Adds a control at the end; names are unique in the report without regard to case.
  Control& addLabel(std::string name, Twips left, Twips top, Twips width, Twips height,
                    std::string caption = {});
  Control& addField(std::string name, Twips left, Twips top, Twips width, Twips height,
                    std::string dataField = {});
  Control& addImage(std::string name, Twips left, Twips top, Twips width, Twips height);
  Control& addLine(std::string name, Twips x1, Twips y1, Twips x2, Twips y2);
  Control& addShape(std::string name, Twips left, Twips top, Twips width, Twips height);
  Control& addBarcode(std::string name, Twips left, Twips top, Twips width, Twips height);

  // Controls by position (from 0) and by name; platform::Error 9 when there is none.
  int count() const { return static_cast<int>(controls_.size()); }
  Control& control(int index);
  const Control& control(int index) const;
  Control& control(std::string_view name);
  Control* find(std::string_view name);

 private:
  Control& add(ControlKind kind, std::string name);

  Report& owner_;
  SectionKind kind_;
  std::string name_;
  Twips height_ = 0;
  NewPage newPage_ = NewPage::None;
  std::vector<std::unique_ptr<Control>> controls_;
};

}  // namespace report
