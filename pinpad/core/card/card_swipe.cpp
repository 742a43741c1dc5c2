/*
 * Runs one swipe through a parser made for that call and copies the fields to the outputs the
 * caller gave, emptying them on failure so no earlier card's text stays.
 */
#include "pinpad/core/card/card_swipe.h"

#include <exception>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/card/process_cc.h"

namespace pinpad {
namespace {

void Put(std::string* out, const SecureText& value) {
  if (out) out->assign(value.view());
}

}  // namespace

int32_t ParseCardSwipe(std::string_view swipe, bool& ignoreErrorTracks, const SwipeFields& out) {
  int32_t result = -1;
  // Declared outside the try so that the handler can use it too.
  const SecureText empty;
  try {
    TProcessCC parser;
    result = parser.Parse(swipe, ignoreErrorTracks);
    const bool parsed = result == 0;
    Put(out.ccNum, parsed ? parser.Account : empty);
    Put(out.expMonth, parsed ? parser.ExpMonth : empty);
    Put(out.expYear, parsed ? parser.ExpYear : empty);
    Put(out.name, parsed ? parser.Name : empty);
    Put(out.track1, parsed ? parser.Track1 : empty);
    Put(out.track2, parsed ? parser.Track2 : empty);
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("The card-data parser failed: ") + e.what());
    result = -1;
    // The exception may come after some fields were already copied, so all six are emptied.
    for (std::string* field :
         {out.ccNum, out.expMonth, out.expYear, out.name, out.track1, out.track2})
      Put(field, empty);
  }
  // Takes effect from the holder's next parse.
  if (result == 1) ignoreErrorTracks = true;
  return result;
}

}  // namespace pinpad
