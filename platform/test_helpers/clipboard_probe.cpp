// A second program at the clipboard, for the tests: "read" prints the clipboard's text,
// "take TEXT" sets it and ends at once (so its text dies with it), "hand TEXT" hands it over to
// the owner program as the workstation programs do (exit 0 when handed over).
#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "platform/clipboard.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() >= 2 && args[1] == "read") {
    std::fputs(QGuiApplication::clipboard()->text().toUtf8().constData(), stdout);
    return 0;
  }
  if (args.size() >= 3 && args[1] == "take") {
    QGuiApplication::clipboard()->setText(args[2]);
    return QGuiApplication::clipboard()->ownsClipboard() ? 0 : 1;
  }
  if (args.size() >= 3 && args[1] == "hand")
    return platform::HandOverClipboardText(args[2].toStdString()) ? 0 : 1;
  std::fputs("usage: kel_clipboard_probe read | take TEXT | hand TEXT\n", stderr);
  return 2;
}
