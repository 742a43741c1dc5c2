/*
 * Holds the single shared library state, built on first use.
 */
#include "pinpad/core/library_state.h"

namespace pinpad {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

}  // namespace pinpad
