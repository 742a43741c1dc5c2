/*
 * Holds the one shared module, created on first use, and builds the share paths from its system
 * settings.
 */
#include "recordengine/engine_module.h"

namespace recordengine {

std::string cSystem::KELLINK() const { return "\\\\" + mUNCDrive + "\\KELLINK\\" + mDirectory; }
std::string cSystem::VOXHUB() const { return "\\\\" + mUNCDrive + "\\VOXHUB\\"; }
std::string cSystem::LinkShare() const { return "\\\\" + mUNCDrive + "\\KELLINK\\"; }

EngineModule& Module() {
  static EngineModule module;
  return module;
}

void ReleaseEngine() { Module().engine.reset(); }

void ResetModule() {
  // The engine goes while the tables its destructor looks up still stand in the module.
  ReleaseEngine();
  Module() = EngineModule{};
}

}  // namespace recordengine
