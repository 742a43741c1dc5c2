// KelClipboardOwner: keeps a program's clipboard answer alive after the program has ended.
// Reads the text (UTF-8, at most 64 KiB) from standard input, detaches, becomes the owner of the
// CLIPBOARD selection of the display in $DISPLAY, writes "ready" on its standard output, and
// answers requests for the text until another program takes the clipboard or the display goes.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/program_usage.h"
#include "platform/unique_fd.h"

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

// The text in ISO 8859-1 for the STRING target; characters beyond it become "?".
std::string latin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = b;
    size_t n = 1;
    if (b >= 0xC0 && b < 0xE0 && i + 1 < utf8.size())
      cp = ((b & 0x1Fu) << 6) | (utf8[i + 1] & 0x3F), n = 2;
    else if (b >= 0xE0 && b < 0xF0)
      cp = 0x10000, n = 3;
    else if (b >= 0xF0)
      cp = 0x10000, n = 4;
    out += cp < 0x100 ? static_cast<char>(cp) : '?';
    i += n;
  }
  return out;
}

int serve(const std::string& text) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.data) return 1;
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t clipboard = atom(c, "CLIPBOARD"), targets = atom(c, "TARGETS"),
                   utf8 = atom(c, "UTF8_STRING"), textAtom = atom(c, "TEXT"),
                   timestampAtom = atom(c, "TIMESTAMP"),
                   plainUtf8 = atom(c, "text/plain;charset=utf-8"), plain = atom(c, "text/plain");

  // A real server time to own the selection from: the time of a change to our own window.
  xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
  xcb_flush(c);
  xcb_timestamp_t since = XCB_CURRENT_TIME;
  while (since == XCB_CURRENT_TIME) {
    xcb_generic_event_t* e = xcb_wait_for_event(c);
    if (!e) return 1;
    if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
      since = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
    std::free(e);
  }
  xcb_set_selection_owner(c, window, clipboard, since);
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  const bool owning = owner && owner->owner == window;
  std::free(owner);
  if (!owning) return 1;
  platform::writeAll(1, "ready\n");
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devnull >= 0) ::dup2(devnull, 1);

  const std::string latin = latin1(text);
  for (;;) {
    xcb_generic_event_t* e = xcb_wait_for_event(c);
    if (!e) return 0;  // the display went away
    const uint8_t type = e->response_type & 0x7F;
    if (type == XCB_SELECTION_CLEAR &&
        reinterpret_cast<xcb_selection_clear_event_t*>(e)->selection == clipboard) {
      std::free(e);
      return 0;  // another program took the clipboard
    }
    if (type == XCB_SELECTION_REQUEST) {
      auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
      // Clients that name no property want the target's name used.
      xcb_atom_t property = r->property == XCB_ATOM_NONE ? r->target : r->property;
      if (r->selection != clipboard || (r->time != XCB_CURRENT_TIME && r->time < since)) {
        property = XCB_ATOM_NONE;
      } else if (r->target == targets) {
        const xcb_atom_t offered[] = {targets,         timestampAtom, utf8, plainUtf8,
                                      XCB_ATOM_STRING, textAtom,      plain};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_ATOM, 32,
                            sizeof offered / sizeof offered[0], offered);
      } else if (r->target == timestampAtom) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_INTEGER, 32,
                            1, &since);
      } else if (r->target == utf8 || r->target == plainUtf8) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, r->target, 8,
                            static_cast<uint32_t>(text.size()), text.data());
      } else if (r->target == XCB_ATOM_STRING || r->target == textAtom || r->target == plain) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property,
                            r->target == plain ? plain : static_cast<xcb_atom_t>(XCB_ATOM_STRING),
                            8, static_cast<uint32_t>(latin.size()), latin.data());
      } else {
        property = XCB_ATOM_NONE;  // a target we do not offer
      }
      xcb_selection_notify_event_t notify{};
      notify.response_type = XCB_SELECTION_NOTIFY;
      notify.time = r->time;
      notify.requestor = r->requestor;
      notify.selection = r->selection;
      notify.target = r->target;
      notify.property = property;
      char buffer[32] = {};
      std::memcpy(buffer, &notify, sizeof notify);
      xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, buffer);
      xcb_flush(c);
    }
    std::free(e);
  }
}

const platform::ProgramUsage kUsage{
    .name = "KelClipboardOwner",
    .arguments = "",
    .description =
        "  Keeps a program's clipboard answer after the program has ended: reads the text from\n"
        "  standard input, detaches, owns the clipboard of the display in $DISPLAY, writes "
        "\"ready\"\n"
        "  and serves the text until another program takes the clipboard. The programs start "
        "it.\n"};

// Whether the display can be reached, asked before detaching: the detached owner has no
// standard error left to say it.
bool displayReachable() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool reached = !xcb_connection_has_error(c);
  xcb_disconnect(c);
  return reached;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  if (!displayReachable()) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "KelClipboardOwner: no display to own a clipboard on (DISPLAY=%s)\n",
                 display ? display : "");
    return 2;
  }
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 1;
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > platform::kLongestClipboardText) return 1;
  }
  // Detach: the starter waits only for this first process; the owner is its child, in a
  // session of its own, holding no folder and no terminal.
  pid_t pid = ::fork();
  if (pid < 0) return 1;
  if (pid > 0) ::_exit(0);
  ::setsid();
  if (::chdir("/") != 0) return 1;
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devnull >= 0) {
    ::dup2(devnull, 0);
    ::dup2(devnull, 2);
  }
  ::signal(SIGHUP, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  return serve(text);
}
