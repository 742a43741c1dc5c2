/*
 * Keeps a process-wide table of pictures by handle and paints the two signature screens. An
 * LcdPicture enters its image when built and removes it when destroyed, under the same lock that
 * lookups take.
 */
#include "components/tablet/lcd_picture.h"

#include <QFont>
#include <QPainter>
#include <map>
#include <mutex>

#include "components/tablet/tablet_control.h"

namespace tablet {
namespace {

struct Table {
  std::mutex lock;
  std::map<int32_t, QImage> pictures;
  int32_t next = 0x5100;
};
Table& table() {
  static Table t;
  return t;
}

}  // namespace

LcdPicture::LcdPicture(QImage image) : image_(std::move(image)) {
  Table& t = table();
  std::lock_guard guard(t.lock);
  // The counter only moves up, from 0x5101 on, so a stale handle does not find a newer picture.
  handle_ = ++t.next;
  t.pictures[handle_] = image_;
}

LcdPicture::~LcdPicture() {
  Table& t = table();
  std::lock_guard guard(t.lock);
  t.pictures.erase(handle_);
}

std::optional<QImage> LcdPictureByHandle(int32_t handle) {
  Table& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.pictures.find(handle);
  if (it == t.pictures.end()) return std::nullopt;
  // The copy stays valid after the LcdPicture is gone.
  return it->second;
}

QImage SignScreenPicture(bool accepted) {
  QImage image(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  QFont font;
  font.setPixelSize(11);
  p.setFont(font);
  if (accepted) {
    p.drawText(QRect(0, 40, kScreenWidth, 40), Qt::AlignCenter, "Signature accepted");
    return image;
  }
  p.drawText(QRect(0, 6, kScreenWidth, 24), Qt::AlignCenter, "Please sign below");
  // y = 86 is the lower edge of the signing window, 36 + 50.
  p.drawLine(32, 86, 232, 86);
  // The touch areas the forms add: CLEAR at (10, 95) 63 x 24, OK at (184, 95) 47 x 24.
  p.drawRect(10, 95, 62, 23);
  p.drawText(QRect(10, 95, 63, 24), Qt::AlignCenter, "CLEAR");
  p.drawRect(184, 95, 46, 23);
  p.drawText(QRect(184, 95, 47, 24), Qt::AlignCenter, "OK");
  return image;
}

}  // namespace tablet
