#pragma once
// Stilloe's start: the signature form over a tablet control.
#include <functional>
#include <memory>
#include <string_view>

#include "components/tablet/tablet_control.h"

namespace stilloe {

class FrmTopaz;

inline constexpr int kExitNotAnswered = 1;
inline constexpr int kExitFailed = 2;

// Runs the program inside an existing QApplication: the form is loaded and, unless it refuses
// its start, shown modally until it unloads. `started` (may be empty) sees the shown form, so a
// test program can drive it. Returns the exit code: 0 (signed, declined or closed), 2 when the
// start was refused (the command line or a missing settings file) or the signature could not be
// saved, else 1 when the clipboard answer could not be handed over.
int Run(std::string_view commandLine, std::unique_ptr<tablet::TabletControl> tablet,
        const std::function<void(FrmTopaz&)>& started = {});

}  // namespace stilloe
