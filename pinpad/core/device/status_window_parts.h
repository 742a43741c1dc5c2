#pragma once
// What the library's status windows (the generic one and the families' own) look alike in: their
// style, the white status panel with its label, the grey picture panel and their buttons, at the
// places their designs share.
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QString;
class QWidget;

namespace pinpad {

// A component's place: left, top, width, height in client pixels.
struct WindowBounds {
  int left = 0, top = 0, width = 0, height = 0;
  int bottom() const { return top + height; }
  bool operator==(const WindowBounds&) const = default;
};

inline constexpr WindowBounds kStatusPanelBounds{8, 10, 369, 35};
inline constexpr WindowBounds kStatusLabelBounds{12, 8, 345, 21};  // inside the status panel
inline constexpr WindowBounds kPicturePanelBounds{8, 55, 370, 174};
inline constexpr WindowBounds kCancelButtonBounds{140, 236, 105, 25};
inline constexpr WindowBounds kCreditButtonBounds{84, 269, 105, 25};
inline constexpr WindowBounds kDebitButtonBounds{196, 269, 105, 25};
inline constexpr WindowBounds kDeclineButtonBounds{254, 300, 106, 25};
inline constexpr WindowBounds kYesButtonBounds{84, 328, 105, 25};
inline constexpr WindowBounds kNoButtonBounds{196, 328, 105, 25};

void PlaceWidget(QWidget* widget, const WindowBounds& bounds);
// The caption, a dialog border without border icons, the button-face background and MS Sans
// Serif of 8 points at any screen resolution.
void StyleStatusWindow(QDialog& window, const QString& caption);
// The white status panel with its lowered bevel, at kStatusPanelBounds.
QFrame* MakeStatusPanel(QWidget* parent);
// Its label: centred, word-wrapped, black MS Sans Serif of `pixelSize` pixels.
QLabel* MakeStatusLabel(QFrame* panel, int pixelSize);
// The picture panel: lowered bevel of one pixel on the application-workspace grey.
QFrame* MakePicturePanel(QWidget* parent);
// A hidden button at its place, never pressed by Enter unless made the default.
QPushButton* MakeStatusButton(QWidget* parent, const char* caption, const WindowBounds& bounds);

}  // namespace pinpad
