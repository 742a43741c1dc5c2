// Tresk: the store's tray spooler.
#include <QApplication>

#include "platform/process.h"
#include "programs/spooler/tresk_app.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  QApplication app(argc, argv);
  return tresk::Run();
}
