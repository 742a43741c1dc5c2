#pragma once
// The slide-show image manager's tests, as a real window offscreen: real slide files and
// settings in a temporary prefix, a recording pad for the pads that keep their images
// themselves, the library's idle slide show for the test button, and recorded boxes and file
// dialogs.
#include "pinpad/core/windows/slide_show_form.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pinpad/core/device/library_state.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/idle_slide_show.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/select_opos_slide_show_form.h"
#include "pinpad/core/windows/slide_files.h"
#include "pinpad/core/windows/slide_image_device.h"
#include "pinpad/core/windows/slide_show.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace slide_show_test {

using namespace pinpad;
using namespace std::chrono_literals;
using testing_support::RecordingUi;
using testing_support::TempPrefix;
using Names = std::vector<std::string>;

inline constexpr int32_t kHHP3100 = 2, kTT8810 = 4, kTT8500 = 6, kIng6780 = 8, kMx850 = 13,
                         kMx870 = 14;
inline constexpr const char* kSetup = "Debit PIN Pad Setup";

inline std::string Picture(int w, int h, const char* format, Qt::GlobalColor colour,
                           bool mono = false) {
  QImage image(w, h, mono ? QImage::Format_Mono : QImage::Format_RGB32);
  if (mono) {
    image.setColorCount(2);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(1);
  } else {
    image.fill(colour);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A pad that keeps numbered images, recording what the manager asks of it.
struct RecordingImagePad {
  std::set<int32_t> stored;
  int32_t openResult = 0;
  bool storeSucceeds = true;
  std::optional<int32_t> freeKB = 512;
  std::vector<std::string> calls;
  bool blankSavedBeforeDelete = false;

  // As the pad's family registers it for its type: numbered images in the memory of the HHP
  // 3100 (monochrome), the TT8810 and, through its script server, the TT8500; slots on the
  // Ingenico 6780.
  SlideImageDevice device(int32_t type) {
    const SlidePictureRule bitmap{.width = 320, .height = 240, .format = "bmp"};
    SlideImageDevice d{
        .storage = type == kIng6780 ? SlideStorage::Slots : SlideStorage::PadImages,
        .picture = type == kIng6780 ? SlidePictureRule{} : bitmap,
        .scriptServer = type == kTT8500,
        .Open =
            [this](platform::HWND window, int32_t port) {
              calls.push_back("Open " + std::to_string(port) +
                              (platform::IsWindow(window) ? " window" : " none"));
              return openResult;
            },
        .Close = [this] { calls.push_back("Close"); },
        .ImageStored = [this](int32_t n) { return stored.count(n) > 0; },
        .FreeMemoryKB = [this] { return freeKB; },
        .StoreImage =
            [this](int32_t n, const std::string& file) {
              calls.push_back("Store " + std::to_string(n) + " " + file);
              if (storeSucceeds) stored.insert(n);
              return storeSucceeds;
            },
        .DeleteImage =
            [this](int32_t n) {
              blankSavedBeforeDelete = platform::fileExists(platform::tempFolder() + "Blank.jpg");
              calls.push_back("Delete " + std::to_string(n));
              return stored.erase(n) > 0;
            },
        .DisplayImage = [this](int32_t n) { calls.push_back("Display " + std::to_string(n)); },
        .ShowLogo = [this] { calls.push_back("ShowLogo"); },
    };
    d.picture.monochrome = type == kHHP3100;
    return d;
  }
};

// The Mx pads' slides as their family registers them: files of the device's folder.
inline SlideImageDevice SlideFilesDevice(int width, int height) {
  return {.storage = SlideStorage::Files,
          .picture = {.width = width, .height = height, .format = "jpeg"},
          .fileFilter = "JPEG|*.jpg"};
}

// The idle show's part of a pad: records the logo step; its waits last until the show is
// stopped (bounded), so no slide is shown while a test looks.
struct RecordingSlidePad {
  std::atomic<int> logos{0};
  SlideDevice device() {
    return {.IsStored = [](int32_t, const std::atomic<bool>&) { return false; },
            .Show = [](int32_t, const std::atomic<bool>&) {},
            .ReturnToLogo = [this] { ++logos; }};
  }
};

class SlideShowFormTest : public ::testing::Test {
 protected:
  SlideShowFormTest() {
    RegisterSlideShow(IdleSlideShowEntries());
    SetSlideShowWait([](int32_t, const std::atomic<bool>& stop) {
      const auto deadline = std::chrono::steady_clock::now() + 20s;
      while (!stop && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    });
    Library().DeviceInitialized = false;
    RegisterSlideImageDevice(kMx850, SlideFilesDevice(320, 240));
    RegisterSlideImageDevice(kMx870, SlideFilesDevice(320, 234));
  }
  ~SlideShowFormTest() override {
    for (int32_t t : {kHHP3100, kTT8810, kTT8500, kIng6780, kMx850})
      if (IsSlideShowRunning()) StopSlideShow(t, false);
    for (int32_t t : {kHHP3100, kTT8810, kTT8500, kIng6780, kMx850, kMx870}) {
      RegisterSlideImageDevice(t, {});
      RegisterSlideDevice(t, {});
    }
    SetSlideShowWait({});
    RegisterSlideShow({});
    Library().DeviceInitialized = false;
  }

  // Shows the window and lets its posted load run, as the modal loop would.
  void open(TfrmSlideShow& form) {
    form.show();
    QCoreApplication::sendPostedEvents(&form);
  }
  static Names entries(const TfrmSlideShow& form) {
    Names out;
    for (int i = 0; i < form.lbImages->count(); ++i)
      out.push_back(form.lbImages->item(i)->text().toStdString());
    return out;
  }
  Names texts() const {
    Names out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }
  // Slide1.jpg, Slide2.jpg, ... up to the first missing number.
  Names slideFiles(int32_t type) {
    Names out;
    for (int i = 1; i <= 11; ++i) {
      auto bytes = platform::readFileBytes(SlideFolder(type) + "\\" + SlideFileName(i));
      if (!bytes) break;
      out.push_back(*bytes);
    }
    return out;
  }
  void writeSlides(int32_t type, const Names& contents) {
    platform::createFolder(SlideFolder(type));
    for (size_t i = 0; i < contents.size(); ++i)
      ASSERT_TRUE(platform::writeFileBytes(SlideFolder(type) + "\\" + SlideFileName(int32_t(i) + 1),
                                           contents[i]));
    ASSERT_TRUE(WriteSlideCount(DeviceDisplayName(type), int32_t(contents.size())));
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = "C:\\pictures\\" + name;
    prefix.writeFile(path, bytes);
    return path;
  }
  SlideShowSettings settings(int32_t type) {
    SlideShowSettings s;
    EXPECT_TRUE(ReadSlideShowSettings(DeviceDisplayName(type), s));
    return s;
  }

  TempPrefix prefix;
  RecordingUi ui;
  const std::string red = Picture(320, 240, "JPEG", Qt::red),
                    green = Picture(320, 240, "JPEG", Qt::green),
                    blue = Picture(320, 240, "JPEG", Qt::blue),
                    gray = Picture(320, 240, "JPEG", Qt::gray);
};

}  // namespace slide_show_test
