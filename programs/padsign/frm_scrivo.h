#pragma once
// Scrivo's form: asks the configured PIN pad for a signature through the COM class PINPad,
// in a loop the user can retry, and saves the captured picture as the signature image.
#include <QWidget>
#include <string>
#include <string_view>

#include "common/signature_command.h"
#include "pinpad/core/com/ipinpad10.h"
#include "platform/com/unknown.h"

class QLabel;

namespace scrivo {

inline constexpr char kProgramTitle[] = "Scrivo";
inline constexpr char kDesignCaption[] = "Paylane Signature Capture";
inline constexpr char kPromptTitle[] = "Enter Signature";

// The caption: design caption + "        " + " Rev " + major.minor.revision (revision in two
// digits).
std::string RevCaption();

class FrmScrivo : public QWidget {
  Q_OBJECT
 public:
  explicit FrmScrivo(QWidget* parent = nullptr);
  ~FrmScrivo() override;

  // Runs the whole program: settings, image path, the prompt loop and the saving. True when
  // the signature image was written by this run.
  bool Form_Load(std::string_view commandLine);
  // True when the run failed rather than being cancelled: a refused command line, no settings
  // file, no pad object, or a signature that could not be saved.
  bool failed() const { return failed_; }
  // Closes the pad (creating a pad object first when there is none), once.
  void Form_Unload();

  const common::SignatureCommand& command() const { return command_; }
  const std::string& imagePath() const { return imagePath_; }
  const std::string& fileName() const { return fileName_; }
  int32_t resultCode() const { return resultCode_; }
  QLabel* Label1() const { return label1_; }
  QLabel* Image1() const { return image1_; }

 private:
  // The pad object, created on first use; null (after a message) when it cannot be created.
  pinpad::IPINPad10* pad(bool showFailure);
  bool saveSignature(const QImage& picture);

  common::SignatureCommand command_;
  std::string imagePath_;
  std::string fileName_;
  int32_t resultCode_ = 0;
  platform::com::ComPtr<pinpad::IPINPad10> pad_;
  bool unloaded_ = false;
  bool failed_ = false;

  QLabel* label1_ = nullptr;
  QLabel* image1_ = nullptr;
};

}  // namespace scrivo
