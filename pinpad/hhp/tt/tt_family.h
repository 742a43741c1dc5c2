#pragma once
// The family of the HHP TT8810 (through its maker's pad library), TT8500 and TT8501 (through
// their script servers), device types 4, 6 and 7: one registration of everything it has.
namespace pinpad {

// The "HHP8810", "HHP8500" and "HHP8501" driver tables, the pads' set-up pages, their parts in
// the idle slide show and in the slide-show image manager.
void RegisterHHPTTFamily();

}  // namespace pinpad
