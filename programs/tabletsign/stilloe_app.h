#pragma once
// Stilloe's start: the signature form over a tablet control.
#include <functional>
#include <memory>
#include <string_view>

#include "components/tablet/tablet_control.h"

namespace stilloe {

class FrmTopaz;

// Runs the program inside an existing QApplication: the form is loaded and, unless it refuses
// its start, shown modally until it unloads. `started` (may be empty) sees the shown form, so a
// test program can drive it. Returns the exit code: 0, or 1 when the clipboard answer could
// not be handed over.
int Run(std::string_view commandLine, std::unique_ptr<tablet::TabletControl> tablet,
        const std::function<void(FrmTopaz&)>& started = {});

}  // namespace stilloe
