// The pad's replies and the markup of display texts through every reader of the protocol: the
// first byte picks the reader, the rest is its input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pinpad/verifone/mx/mx_models.h"
#include "pinpad/verifone/mx/mx_protocol.h"

// Feeds arbitrary bytes to the protocol functions so that a crash, a hang or a sanitizer report
// shows up; the results are thrown away, since no value is checked here. The first byte chooses
// both the group of functions (modulo 8) and the model 13 to 17 (modulo 5). As 8 and 5 share no
// factor, its 256 values reach all 40 pairs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no byte to choose with, and size - 1 below would wrap round to a huge
  // length.
  if (size == 0) return 0;
  using namespace pinpad::mx;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const Screen screen = FindModel(13 + data[0] % 5)->screen;
  switch (data[0] % 8) {
    case 0: {
      const CardSwipeReply r = ParseCardData(input);
      (void)TrackDataOf(r.track1, r.track2);
      (void)CardParserInput(r.track1, r.track2);
      break;
    }
    case 1:
      (void)ParsePinReply(input);
      (void)ParseTipReply(input);
      break;
    case 2: {
      // Frames split at every ETX + LRC, as the link hands a burst over.
      std::vector<std::string> frames;
      std::size_t start = 0;
      // An ETX ends a frame only when a byte follows it to serve as LRC; a tail without that pair
      // is dropped.
      for (std::size_t i = 0; i + 1 < input.size(); ++i) {
        if (input[i] == '\x03') {
          frames.push_back(input.substr(start, i + 2 - start));
          start = i + 2;
        }
      }
      (void)AssembleSignature(frames);
      (void)TransferDone(frames);
      break;
    }
    case 3: {
      ReceiveFilter filter;
      for (char c : input) (void)filter.FilterReceivedChar(c);
      break;
    }
    case 4: {
      int x = 0;
      const std::string line = ConvertMarkupToFormText(input, screen, x);
      (void)BuildTextCommands(x, 0, line, screen);
      break;
    }
    case 5: {
      std::vector<std::string> lines;
      std::size_t start = 0;
      // Running i up to and including the size closes the last line, so even an empty input gives
      // one empty line.
      for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\n') {
          lines.push_back(input.substr(start, i - start));
          start = i + 1;
        }
      }
      (void)BuildScreenCommands(lines, screen);
      break;
    }
    case 6: {
      std::string l1, l2;
      PinPromptLines(input, screen.ScreenWidth, l1, l2);
      (void)PinEntryCommand(input, l1, l2);
      (void)AddTextCommand(input);
      break;
    }
    default:
      (void)IsPadFileName(input);
      (void)ImagePropertyAccepted(input);
      (void)TransferReady(input);
      break;
  }
  return 0;
}
