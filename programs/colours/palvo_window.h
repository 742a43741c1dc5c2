#pragma once
// Palvo's window: the six e-mail colours of invoices and statements, chosen from the colour
// dialog or by clicking on the store's logo, shown on a sample and saved when the window closes.
#include <QImage>
#include <QWidget>
#include <string>

#include "programs/colours/colour_settings.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace palvo {

inline constexpr char kDesignCaption[] = "Posteris Color Selector";
inline constexpr char kProgramTitle[] = "Palvo";
extern const char kHelpText[];

class PalvoWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PalvoWindow(QWidget* parent = nullptr);

  // Start: help text, settings, caption, the "Invoice" choice, the six colours, the logo, the
  // sample and the scroll bars.
  void Form_Load();

  void OptInvoice_Click();
  void OptStatement_Click();
  void OptFore_Click();
  void OptBack_Click();
  void OptShade_Click();
  void Command1_Click();
  void Command3_Click();
  void BtnDefaults_Click();
  // The colour-match click on Picture1, at a position in the picture's pixels.
  void Picture1_MouseDown(Qt::MouseButton button, QPoint at);
  void LoadLOGO();
  void Get_RGB(int32_t colour);

  const ColourSettings& colours() const { return colours_; }
  // True when the window closed and the colours could not be saved.
  bool saveFailed() const { return saveFailed_; }
  const std::string& storePictureFolder() const { return storeFolder_; }
  bool colourMatchPointer() const { return matchPointer_; }
  // The colour-match picture as it is shown.
  const QImage& matchPicture() const { return matchPicture_; }

  QRadioButton* optInvoice() const { return OptInvoice_; }
  QRadioButton* optStatement() const { return OptStatement_; }
  QRadioButton* optFore() const { return OptFore_; }
  QRadioButton* optBack() const { return OptBack_; }
  QRadioButton* optShade() const { return OptShade_; }
  QPushButton* command1() const { return Command1_; }
  QPushButton* command3() const { return Command3_; }
  QPushButton* btnDefaults() const { return BtnDefaults_; }
  QPushButton* btnExit() const { return btnExit_; }
  QLabel* lblRed() const { return lblRed_; }
  QLabel* lblGreen() const { return lblGreen_; }
  QLabel* lblBlue() const { return lblBlue_; }
  QLabel* label2() const { return Label2_; }
  QLabel* label4() const { return Label4_; }
  QLabel* image1() const { return Image1_; }
  QLabel* picture1() const { return Picture1_; }
  QFrame* frame1() const { return Frame1_; }
  QFrame* shape1() const { return Shape1_; }
  QFrame* shade1() const { return Shade1_; }
  QLabel* headerLabel(int i) const;  // 0..2: "Line", "Part", "Description"
  QLabel* shadeLabel(int i) const;   // 0..2: "AAA", "1234567890", "WORKSHOP MANUAL"
  QScrollBar* hScroll1() const { return HScroll1_; }
  QScrollBar* vScroll1() const { return VScroll1_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyColour(int32_t colour);
  void setHeaderText(int32_t colour);
  void setHeaderBack(int32_t colour);
  void setShade(int32_t colour);
  void pointerOff();
  void placeScrollBars();
  bool statementChosen() const;

  ColourSettings colours_{0, 0, 0, 0, 0, 0};
  std::string storeFolder_;
  bool matchPointer_ = false;
  bool saved_ = false;
  bool saveFailed_ = false;
  QImage matchPicture_;

  QGroupBox* Frame2_ = nullptr;
  QRadioButton* OptInvoice_ = nullptr;
  QRadioButton* OptStatement_ = nullptr;
  QRadioButton* OptFore_ = nullptr;
  QRadioButton* OptBack_ = nullptr;
  QRadioButton* OptShade_ = nullptr;
  QPushButton* Command1_ = nullptr;
  QPushButton* Command3_ = nullptr;
  QPushButton* BtnDefaults_ = nullptr;
  QPushButton* btnExit_ = nullptr;
  QLabel* Label10_ = nullptr;
  QFrame* Shape1_ = nullptr;
  QLabel* header_[3] = {};
  QFrame* Shade1_ = nullptr;
  QLabel* shadeLabels_[3] = {};
  QLabel* lblRed_ = nullptr;
  QLabel* lblGreen_ = nullptr;
  QLabel* lblBlue_ = nullptr;
  QLabel* Label2_ = nullptr;
  QLabel* Image1_ = nullptr;
  QLabel* Label3_ = nullptr;
  QFrame* Frame1_ = nullptr;
  QLabel* Picture1_ = nullptr;
  QScrollBar* HScroll1_ = nullptr;
  QScrollBar* VScroll1_ = nullptr;
  QLabel* Label4_ = nullptr;
};

}  // namespace palvo
