#include "pinpad/core/library_state.h"

namespace keystrel {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

}  // namespace keystrel
