#pragma once
// One control of a section: label, text field, image, line, shape or barcode. Every control has
// the common properties (place, colours, visibility, tag, font, alignment); the kind decides
// which are drawn. Setters return the control, so a layout can set several in one statement.
#include <string>

#include "components/report/font.h"
#include "components/report/picture.h"
#include "components/report/units.h"

namespace report {

enum class ControlKind { Label, Field, Image, Line, Shape, Barcode };
enum class Alignment { Left = 0, Right = 1, Center = 2 };
enum class BackStyle { Transparent = 0, Normal = 1 };  // Normal paints the back colour
enum class ShapeStyle { Rectangle = 0, Ellipse = 1, RoundRect = 2 };
// A field that shows the page number or the page count instead of its text.
enum class PageValue { None, PageNumber, PageCount };

class Control {
 public:
  Control(ControlKind kind, std::string name);

  ControlKind kind() const { return kind_; }
  const std::string& name() const { return name_; }

  // Box in twips from the section's top left corner.
  Twips left() const { return left_; }
  Twips top() const { return top_; }
  Twips width() const { return width_; }
  Twips height() const { return height_; }
  Control& setBounds(Twips left, Twips top, Twips width, Twips height);
  // Lines: the two end points (the box is kept as their bounding box).
  Twips x1() const { return x1_; }
  Twips y1() const { return y1_; }
  Twips x2() const { return x2_; }
  Twips y2() const { return y2_; }
  Control& setLine(Twips x1, Twips y1, Twips x2, Twips y2);

  // The text of a field, the caption of a label, the value of a barcode (one storage).
  const std::string& text() const { return text_; }
  Control& setText(std::string text);
  const std::string& caption() const { return text_; }
  Control& setCaption(std::string caption) { return setText(std::move(caption)); }

  // Fields: the data field shown (names compared without regard to case). A field bound to a
  // data field that the report does not have shows its own text.
  const std::string& dataField() const { return dataField_; }
  Control& setDataField(std::string name);
  PageValue pageValue() const { return pageValue_; }
  Control& setPageValue(PageValue value);
  // A number mask such as "#,##0.00" applied to numeric text; other text shows unchanged.
  const std::string& outputFormat() const { return outputFormat_; }
  Control& setOutputFormat(std::string mask);

  Color backColor() const { return backColor_; }
  Control& setBackColor(Color c);
  Color foreColor() const { return foreColor_; }
  Control& setForeColor(Color c);
  BackStyle backStyle() const { return backStyle_; }
  Control& setBackStyle(BackStyle s);
  bool visible() const { return visible_; }
  Control& setVisible(bool v);
  const std::string& tag() const { return tag_; }
  Control& setTag(std::string tag);

  const Font& font() const { return font_; }
  Control& setFont(Font font);
  Alignment alignment() const { return alignment_; }
  Control& setAlignment(Alignment a);
  // Text that needs more lines than its box holds: wraps at blanks (wordWrap) and, with canGrow,
  // makes the box and its section taller, moving the controls below it down.
  bool wordWrap() const { return wordWrap_; }
  Control& setWordWrap(bool on);
  bool canGrow() const { return canGrow_; }
  Control& setCanGrow(bool on);

  // Images only (platform::Error 438 on another kind).
  const Picture& picture() const { return picture_; }
  Control& setPicture(Picture picture);
  SizeMode sizeMode() const { return sizeMode_; }
  Control& setSizeMode(SizeMode m);
  PictureAlignment pictureAlignment() const { return pictureAlignment_; }
  Control& setPictureAlignment(PictureAlignment a);

  // Lines and shape borders.
  Twips lineWeight() const { return lineWeight_; }
  Control& setLineWeight(Twips w);
  ShapeStyle shapeStyle() const { return shapeStyle_; }
  Control& setShapeStyle(ShapeStyle s);

 private:
  ControlKind kind_;
  std::string name_;
  Twips left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Twips x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  std::string text_;
  std::string dataField_;
  PageValue pageValue_ = PageValue::None;
  std::string outputFormat_;
  Color backColor_ = kWhite;
  Color foreColor_ = kBlack;
  BackStyle backStyle_ = BackStyle::Transparent;
  bool visible_ = true;
  std::string tag_;
  Font font_;
  Alignment alignment_ = Alignment::Left;
  bool wordWrap_ = true;
  bool canGrow_ = false;
  Picture picture_;
  SizeMode sizeMode_ = SizeMode::Clip;
  PictureAlignment pictureAlignment_ = PictureAlignment::TopLeft;
  Twips lineWeight_ = 15;  // one pixel on a 96 dots-per-inch screen
  ShapeStyle shapeStyle_ = ShapeStyle::Rectangle;
};

}  // namespace report
