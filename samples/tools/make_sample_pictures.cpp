// Draws the sample store's pictures once; the results are committed under samples/.
//
//   g++ -std=c++20 -fPIC make_sample_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o
//   /tmp/make-pictures QT_QPA_PLATFORM=offscreen /tmp/make-pictures <samples folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

QImage canvas(int w, int h, QColor fill) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  image.setDotsPerMeterX(3780);  // 96 dots per inch
  image.setDotsPerMeterY(3780);
  return image;
}

// A store logo: a dark band with the store's name, an orange rule and a tag line.
QImage logo(int w, int h, const QString& name, const QString& tag, QColor band) {
  QImage image = canvas(w, h, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(0, 0, w, h * 7 / 10, band);
  p.fillRect(0, h * 7 / 10, w, h / 20, QColor(240, 140, 30));
  p.setPen(Qt::white);
  QFont big("Liberation Sans");
  big.setBold(true);
  big.setPixelSize(h * 3 / 10);
  p.setFont(big);
  p.drawText(QRect(0, 0, w, h * 7 / 10), Qt::AlignCenter, name);
  QFont small("Liberation Sans");
  small.setPixelSize(h / 8);
  p.setFont(small);
  p.setPen(band);
  p.drawText(QRect(0, h * 3 / 4, w, h / 4), Qt::AlignCenter, tag);
  return image;
}

// A watermark: one pale word across the picture.
QImage watermark(const QString& word, QColor ink) {
  QImage image = canvas(640, 320, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f("Liberation Sans");
  f.setBold(true);
  f.setPixelSize(170);
  p.setFont(f);
  p.setPen(ink);
  p.translate(320, 160);
  p.rotate(-18);
  p.drawText(QRect(-320, -130, 640, 260), Qt::AlignCenter, word);
  return image;
}

// A signature: one pen stroke on white.
QImage signature() {
  QImage image = canvas(420, 110, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(10, 10, 60), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath path(QPointF(20, 70));
  for (int x = 20; x <= 400; x += 4)
    path.lineTo(
        x, 60 + 25 * std::sin(x / 14.0) * std::cos(x / 47.0) - (x > 300 ? (x - 300) / 6.0 : 0));
  p.drawPath(path);
  p.drawLine(QPointF(30, 95), QPointF(390, 92));
  return image;
}

bool save(const QImage& image, const QString& path, const char* format) {
  QDir().mkpath(QFileInfo(path).path());
  const bool jpeg = QByteArray(format) == "JPG";
  // Bitmaps with a palette stay small; PNG at full compression.
  const QImage out =
      QByteArray(format) == "BMP" ? image.convertToFormat(QImage::Format_Indexed8) : image;
  if (out.save(path, format, jpeg ? 90 : -1)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <samples folder>\n", argv[0]);
    return 1;
  }
  const QString s = QString::fromLocal8Bit(argv[1]);
  const QString store = s + "/store/VOXHUB/tresk2/";
  const QString defaults = s + "/c/Program Files/Brightmoor Software, Inc/";
  const QColor blue(24, 70, 140), grey(90, 90, 90);
  const QString tag = "12 Mill Road  -  Easton PA 18042  -  610-555-0100";
  bool ok = true;
  // The store's own pictures: a bitmap, a JPEG and a PNG, each without an extension.
  ok &= save(logo(400, 200, "BRIGHTMOOR", tag, blue), store + "Logo", "BMP");
  ok &= save(logo(760, 200, "BRIGHTMOOR PARTS", tag, blue), store + "Logowide", "JPG");
  ok &= save(logo(280, 136, "BRIGHTMOOR", "Easton PA", blue), store + "CashLogo", "PNG");
  ok &= save(watermark("VOID", QColor(250, 190, 190)), store + "wmVoid.jpg", "JPG");
  ok &= save(watermark("QUOTE", QColor(190, 210, 250)), store + "wmQuote.jpg", "JPG");
  // The default logos of a workstation whose requests name no data set.
  ok &= save(logo(400, 200, "PARTS", "Parts and Service", grey), defaults + "Logo", "BMP");
  ok &= save(logo(760, 200, "PARTS AND SERVICE", "Parts and Service", grey), defaults + "Logowide",
             "JPG");
  ok &= save(logo(280, 136, "PARTS", "Parts and Service", grey), defaults + "CashLogo", "BMP");
  // A customer's signature for invoice 100234, a JPEG as the tablet program writes it.
  ok &= save(signature(), s + "/store/KELLINK/KEL2/sign/invoice/100234.jpg", "JPG");
  // A customer's signature for shop reference 1001, a bitmap under a ".jpg" name as the PIN-pad
  // signature program writes it.
  ok &= save(signature(), s + "/store/KELLINK/KEL2/sign/shop/SR1001.jpg", "BMP");
  return ok ? 0 : 1;
}
