#pragma once
// Pictures for the tablet's screen, passed to method 104 by a 32-bit handle, as a form passes
// its picture control's handle. A handle is valid while its LcdPicture lives.
#include <QImage>
#include <cstdint>
#include <optional>

namespace tablet {

class LcdPicture {
 public:
  explicit LcdPicture(QImage image);
  ~LcdPicture();
  LcdPicture(const LcdPicture&) = delete;
  LcdPicture& operator=(const LcdPicture&) = delete;

  int32_t handle() const { return handle_; }
  const QImage& image() const { return image_; }

 private:
  QImage image_;
  int32_t handle_;
};

// The picture behind a handle; nothing for 0 or a handle whose picture is gone.
std::optional<QImage> LcdPictureByHandle(int32_t handle);

// The two screens the signature forms show: the start screen while signing (`accepted` false)
// and the screen shown once the signature was accepted on the tablet. 240 x 128, black on
// white, with the CLEAR and OK areas drawn where the forms place their touch areas.
QImage SignScreenPicture(bool accepted);

}  // namespace tablet
