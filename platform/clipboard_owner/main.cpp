// KelClipboardOwner: keeps a program's clipboard answer alive after the program has ended.
#include "platform/clipboard.h"

int main(int argc, char** argv) { return platform::RunClipboardOwner(argc, argv); }
