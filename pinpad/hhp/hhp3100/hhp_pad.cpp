/*
 * Turns what a status window wants into calls on the PenWare library, whose one connection,
 * current font and read time-out are shared by all the functions here. Screens go out one command
 * at a time, and pen packets come back as points tested against boxes already scaled to the
 * tablet. Notices take another way: the reader thread posts them as Qt events to an object on the
 * caller's thread. The type noted when a driver opens the pad later decides whose close takes
 * effect.
 */
#include "pinpad/hhp/hhp3100/hhp_pad.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/hhp/status/hhp_status_form.h"
#include "pinpad/penware/capture/pw_card_reader.h"
#include "pinpad/penware/capture/pw_prompts.h"
#include "pinpad/penware/commands/pw_command_table.h"
#include "pinpad/penware/commands/pw_connect.h"
#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_pen_input.h"
#include "pinpad/penware/display/pw_display.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/link/pw_notifier.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/window_handles.h"

namespace pinpad::hhp {
namespace {

using namespace penware;

constexpr int kEchoPasses = 100;
constexpr int kMaxPacketsPerDrain = 4096;
constexpr auto kAnswerPollStep = std::chrono::milliseconds(10);

// Each coordinate goes out as 16 bits, so it must lie in 0 to 65535: the point 131, 151 travels as
// 83 00 97 00.
bool drawPoint(int32_t x, int32_t y) {
  return PwRunCommand(0x3241,
                      Payload().u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y))) != 0;
}

// The reader's notice on its way to the caller's thread.
const QEvent::Type kNoticeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class NoticeEvent : public QEvent {
 public:
  explicit NoticeEvent(const PwNotice& n) : QEvent(kNoticeEvent), notice(n) {}
  PwNotice notice;
};

// Where the reader's notices go: the dispatcher while it lives. It clears the pointer when it
// goes (at the library's unload), so the reader thread never posts to an object that is gone.
struct NoticeTarget {
  // Held over both the null check and the post, so the dispatcher cannot be destroyed between the
  // two.
  std::mutex mutex;
  QObject* object = nullptr;
};

// Lives on the caller's thread; looks the notice's window up there, so a window that is gone by
// then simply receives nothing.
class NoticeDispatcher : public QObject {
 public:
  explicit NoticeDispatcher(std::shared_ptr<NoticeTarget> target) : target_(std::move(target)) {
    std::lock_guard lock(target_->mutex);
    target_->object = this;
  }
  ~NoticeDispatcher() override {
    std::lock_guard lock(target_->mutex);
    target_->object = nullptr;
  }

 protected:
  // The type is checked first because the cast to NoticeEvent is valid for that type alone. A
  // missing window, or one that is no status form, makes the qobject_cast null and the notice is
  // dropped.
  void customEvent(QEvent* e) override {
    if (e->type() != kNoticeEvent) return;
    const PwNotice& n = static_cast<NoticeEvent*>(e)->notice;
    if (auto* form = qobject_cast<THHPStatusForm*>(platform::widgetOf(n.window)))
      form->Deliver(static_cast<int>(n.message));
  }

 private:
  std::shared_ptr<NoticeTarget> target_;
};

class PadNotifier : public PwNotifier {
 public:
  explicit PadNotifier(std::shared_ptr<NoticeTarget> target) : target_(std::move(target)) {}
  void Post(const PwNotice& notice) noexcept override {
    // An exception leaving a noexcept function would end the process, so a failed lock or
    // allocation costs just this notice.
    try {
      std::lock_guard lock(target_->mutex);
      if (target_->object) QCoreApplication::postEvent(target_->object, new NoticeEvent(notice));
    } catch (...) {
    }
  }

 private:
  std::shared_ptr<NoticeTarget> target_;
};

}  // namespace

bool DrawScreen(const PadScreen& screen) {
  // Read before the first operation, because a Font operation replaces it and RestoreFont needs
  // the earlier one.
  const uint8_t found = PwGetFont();
  bool sent = true;
  for (const PadOp& op : screen) {
    switch (op.kind) {
      // The &= does not short-circuit: after a failed command the rest are still sent and the
      // result stays false. Font changes do not count in it.
      case PadOp::Clear: sent &= PwClearDisplay() != 0; break;
      case PadOp::Font: PwSetFont(static_cast<uint8_t>(op.a)); break;
      case PadOp::RestoreFont: PwSetFont(found); break;
      case PadOp::Text:
        sent &= PwDrawText(static_cast<uint16_t>(op.a), static_cast<uint16_t>(op.b),
                           platform::utf8ToAnsi(op.text)) != 0;
        break;
      case PadOp::Line: sent &= PwDrawLine(op.a, op.b, op.c, op.d) != 0; break;
      case PadOp::Rect: sent &= PwDrawRect(op.a, op.b, op.c, op.d) != 0; break;
      case PadOp::Fill: sent &= PwFillRect(op.a, op.b, op.c, op.d) != 0; break;
      case PadOp::Point: sent &= drawPoint(op.a, op.b); break;
    }
  }
  return sent;
}

bool WaitPadEchoWithin(uint32_t limitMs) {
  const uint32_t start = platform::tickCount();
  const uint32_t readTimeout = PwGetReadTimeout();
  auto remaining = [&]() -> uint32_t {
    const uint32_t elapsed = platform::tickCount() - start;
    return elapsed >= limitMs ? 0 : limitMs - elapsed;
  };
  // Every byte within what is left of the limit.
  const ReadByteFn read = [&](uint8_t& b) {
    const uint32_t left = remaining();
    if (left == 0) return false;
    // With a library time-out of 20 s and a limit of 600 ms, a read begun after 200 ms gets 400
    // ms.
    PwSetReadTimeout(std::min(readTimeout, left));
    return PwReadByte(&b) == 1;
  };
  const Bytes request = EchoRequest();
  bool echoed = false;
  while (!echoed && remaining() > 0 && PwPortIsOpen() && !PwPortFailed()) {
    // Sent anew in each round, since a scan also ends when one read times out or its passes run
    // out. A short write leaves by break, so the time-out is still restored below.
    if (PwSendBytes(request.data(), static_cast<uint32_t>(request.size())) != request.size()) break;
    echoed = ScanEchoReply(read, kEchoPasses);
  }
  PwSetReadTimeout(readTimeout);
  return echoed;
}

void DrainPenPackets() {
  for (int n = 0; n < kMaxPacketsPerDrain && PwReadPenPacket(); ++n) {
    int32_t x = 0, y = 0;
    int notNew = 0;
    PwGetPenPoint(&x, &y, &notNew);
  }
}

// The order matters: pen input stops first so that no new points follow, the echo then marks the
// end of what was on its way, and the flush and drain come last to remove it. Both run even
// without an echo.
bool QuietPenInput(uint32_t echoLimitMs) {
  PwStopPenInput();
  const bool echoed = WaitPadEchoWithin(echoLimitMs);
  PwFlushPenInput();
  DrainPenPackets();
  return echoed;
}

// Can only shorten the time-out, and turns a limit of 0 into 1 ms. Nested objects restore in
// reverse order, so the outermost brings the original value back.
PadReadLimit::PadReadLimit(uint32_t limitMs) : before_(PwGetReadTimeout()) {
  PwSetReadTimeout(std::min(before_, std::max<uint32_t>(limitMs, 1)));
}

PadReadLimit::~PadReadLimit() { PwSetReadTimeout(before_); }

void DropCardTracks() {
  SecureText scratch;
  for (uint8_t track = 1; track <= 3; ++track) PwReadCardTrack(track, &scratch, kTrackCapacity);
}

PenAnswer WaitForPenAnswer(const std::vector<PadBox>& tabletBoxes, bool everyPoint,
                           const std::function<bool()>& keepWaiting, uint32_t limitMs) {
  const uint32_t start = platform::tickCount();
  // Touches are told apart here, from this screen's packets only: the pen-up that ended the last
  // screen's touch may have been dropped with the pen bytes read away after it.
  bool wasDown = false;
  while (keepWaiting()) {
    // A message handled here may turn keepWaiting false, so it is asked again before each packet
    // and before the limit is tested; an answer on the PC is then not reported as a time-out.
    ProcessPendingMessages();
    for (int n = 0; n < kMaxPacketsPerDrain && keepWaiting() && PwReadPenPacket(); ++n) {
      int32_t x = 0, y = 0;
      int notNewTouch = 0;
      const bool down = PwGetPenPoint(&x, &y, &notNewTouch) != 0;
      const bool newTouch = down && !wasDown;
      wasDown = down;
      if (!down || (!everyPoint && !newTouch)) continue;
      for (size_t i = 0; i < tabletBoxes.size(); ++i)
        if (InsideBox(tabletBoxes[i], x, y)) return {static_cast<int>(i), false};
    }
    if (!keepWaiting()) break;
    // Tested after the waiting packets, so a hit already received wins over the limit. A failed
    // port is reported as a time-out too.
    if (PwPortFailed() || platform::tickCount() - start >= limitMs) return {-1, true};
    std::this_thread::sleep_for(kAnswerPollStep);
  }
  return {};
}

PadBox TabletBoxOf(const PadBox& displayBox) {
  return MapBoxToTablet(displayBox, PwDisplayWidth(), PwDisplayHeight(), PwTabletWidth(),
                        PwTabletHeight());
}

void InstallPadNotifier() {
  // Made on the caller's thread, the first time a window switches pen input on.
  static const std::shared_ptr<NoticeTarget> target = std::make_shared<NoticeTarget>();
  static NoticeDispatcher dispatcher(target);
  static const std::shared_ptr<PwNotifier> notifier = std::make_shared<PadNotifier>(target);
  PwSetNotifier(notifier);
}

namespace {
int32_t g_padOpenedFor = 0;
}

void NotePadOpenedFor(int32_t type) { g_padOpenedFor = type; }
int32_t PadOpenedFor() { return g_padOpenedFor; }

bool ClosePadConnectionOf(int32_t type, bool cancelAndIdle) {
  // Type 0 stands for no owner and must not match the initial 0. Clearing the owner next makes a
  // second call return false.
  if (g_padOpenedFor != type || type == 0) return false;
  g_padOpenedFor = 0;
  if (_ClosingApplication || !PwConnected()) {
    PwClosePort();
    return true;
  }
  PwStopPenInput();
  if (cancelAndIdle) {
    PwCancelPrompt();
    PwShowIdleScreen();
  }
  PwClose();
  return true;
}

}  // namespace pinpad::hhp
