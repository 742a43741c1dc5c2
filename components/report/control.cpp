/*
 * Implements the setters of a report control, which store a value and return the control for
 * chaining. A control's place is held both as a box and as two end points, and setBounds and
 * setLine keep the two in step for lines. Setters that refuse a value throw before they change a
 * member, so the control keeps its former state.
 */
#include "components/report/control.h"

#include <algorithm>
#include <cstdlib>

#include "platform/errors.h"

namespace report {

Control::Control(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {
  // Fields grow with their text; labels keep their box.
  canGrow_ = kind == ControlKind::Field;
}

Control& Control::setBounds(Twips left, Twips top, Twips width, Twips height) {
  if (width < 0 || height < 0) throw platform::Error::runtime(380, "Control");
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // A line placed by its box runs from the top left to the bottom right corner. Other slopes need
  // setLine.
  if (kind_ == ControlKind::Line) {
    x1_ = left;
    y1_ = top;
    x2_ = left + width;
    y2_ = top + height;
  }
  return *this;
}

Control& Control::setLine(Twips x1, Twips y1, Twips x2, Twips y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  // The end points keep their direction while the box is normalised: from (300, 50) to (100, 50)
  // gives left 100, top 50, width 200 and height 0. The box size therefore needs no check for
  // negative values here.
  left_ = std::min(x1, x2);
  top_ = std::min(y1, y2);
  width_ = std::abs(x2 - x1);
  height_ = std::abs(y2 - y1);
  return *this;
}

Control& Control::setText(std::string text) {
  text_ = std::move(text);
  return *this;
}
Control& Control::setDataField(std::string name) {
  dataField_ = std::move(name);
  return *this;
}
Control& Control::setPageValue(PageValue value) {
  pageValue_ = value;
  return *this;
}
Control& Control::setOutputFormat(std::string mask) {
  outputFormat_ = std::move(mask);
  return *this;
}
Control& Control::setBackColor(Color c) {
  // Only the low 24 bits are kept, so 0xFF123456 is stored as 0x123456.
  backColor_ = c & 0xFFFFFF;
  return *this;
}
Control& Control::setForeColor(Color c) {
  foreColor_ = c & 0xFFFFFF;
  return *this;
}
Control& Control::setBackStyle(BackStyle s) {
  backStyle_ = s;
  return *this;
}
Control& Control::setVisible(bool v) {
  visible_ = v;
  return *this;
}
Control& Control::setTag(std::string tag) {
  tag_ = std::move(tag);
  return *this;
}
Control& Control::setFont(Font font) {
  // Sizes above 0 and up to 1000 inclusive are accepted.
  if (!(font.size > 0) || font.size > 1000) throw platform::Error::runtime(380, "Control");
  font_ = std::move(font);
  return *this;
}
Control& Control::setAlignment(Alignment a) {
  alignment_ = a;
  return *this;
}
Control& Control::setWordWrap(bool on) {
  wordWrap_ = on;
  return *this;
}
Control& Control::setCanGrow(bool on) {
  canGrow_ = on;
  return *this;
}
Control& Control::setPicture(Picture picture) {
  // Only the picture itself depends on the kind; setSizeMode and setPictureAlignment store their
  // value on any control.
  if (kind_ != ControlKind::Image) throw platform::Error::runtime(438, "Control");
  picture_ = std::move(picture);
  return *this;
}
Control& Control::setSizeMode(SizeMode m) {
  sizeMode_ = m;
  return *this;
}
Control& Control::setPictureAlignment(PictureAlignment a) {
  pictureAlignment_ = a;
  return *this;
}
Control& Control::setLineWeight(Twips w) {
  // Zero is accepted; only a negative weight is refused.
  if (w < 0) throw platform::Error::runtime(380, "Control");
  lineWeight_ = w;
  return *this;
}
Control& Control::setShapeStyle(ShapeStyle s) {
  shapeStyle_ = s;
  return *this;
}

}  // namespace report
