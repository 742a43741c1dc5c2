/*
 * Builds and looks up the controls of one report band. The public add methods go through one
 * private add, which registers the control with the owning report before the section stores it,
 * then set bounds and content on the returned reference. Lookups search this section only.
 */
#include "components/report/section.h"

#include "components/report/report.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace report {

Section::Section(Report& owner, SectionKind kind, std::string name)
    : owner_(owner), kind_(kind), name_(std::move(name)) {}

void Section::setHeight(Twips h) {
  if (h < 0) throw platform::Error::runtime(380, "Section");
  height_ = h;
}

Control& Section::add(ControlKind kind, std::string name) {
  auto control = std::make_unique<Control>(kind, std::move(name));
  // Registration comes first because it can refuse a name already used in the report. The
  // exception then frees the new control and leaves the section unchanged.
  owner_.registerControl(*control);
  controls_.push_back(std::move(control));
  // Controls live on the heap, so references handed out earlier stay valid when the vector grows.
  return *controls_.back();
}

Control& Section::addLabel(std::string name, Twips left, Twips top, Twips width, Twips height,
                           std::string caption) {
  return add(ControlKind::Label, std::move(name))
      .setBounds(left, top, width, height)
      .setCaption(std::move(caption));
}

Control& Section::addField(std::string name, Twips left, Twips top, Twips width, Twips height,
                           std::string dataField) {
  return add(ControlKind::Field, std::move(name))
      .setBounds(left, top, width, height)
      .setDataField(std::move(dataField));
}

Control& Section::addImage(std::string name, Twips left, Twips top, Twips width, Twips height) {
  return add(ControlKind::Image, std::move(name)).setBounds(left, top, width, height);
}

Control& Section::addLine(std::string name, Twips x1, Twips y1, Twips x2, Twips y2) {
  return add(ControlKind::Line, std::move(name)).setLine(x1, y1, x2, y2);
}

Control& Section::addShape(std::string name, Twips left, Twips top, Twips width, Twips height) {
  return add(ControlKind::Shape, std::move(name)).setBounds(left, top, width, height);
}

Control& Section::addBarcode(std::string name, Twips left, Twips top, Twips width, Twips height) {
  return add(ControlKind::Barcode, std::move(name)).setBounds(left, top, width, height);
}

Control& Section::control(int index) {
  // The negative check must precede the cast to size_t, which would turn -1 into a huge index.
  if (index < 0 || index >= count()) throw platform::Error::runtime(9, "Section");
  return *controls_[static_cast<size_t>(index)];
}

const Control& Section::control(int index) const {
  // Shares the range check; the lookup itself changes nothing, so casting const away has no effect
  // on the section.
  return const_cast<Section*>(this)->control(index);
}

Control* Section::find(std::string_view name) {
  for (auto& c : controls_)
    if (platform::equalsNoCase(c->name(), name)) return c.get();
  return nullptr;
}

Control& Section::control(std::string_view name) {
  if (Control* c = find(name)) return *c;
  // Unlike the lookup by index, the message names the missing control and the section searched.
  throw platform::Error(
      9, "Section", "Subscript out of range: no control \"" + std::string(name) + "\" in " + name_);
}

}  // namespace report
