#pragma once
// The suite's version, kept in this one place, and the caption form the workstation programs
// show it in.
#include <cstdio>
#include <string>
#include <string_view>

namespace common {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;

// The design caption + "        " + "  Version " + major + "." + minor + "." + revision, the
// minor as at least one digit and the revision as at least two ("Tresk          Version 1.0.00").
inline std::string VersionCaption(std::string_view designCaption) {
  char version[48];
  std::snprintf(version, sizeof version, "%d.%d.%02d", kVersionMajor, kVersionMinor,
                kVersionRevision);
  return std::string(designCaption) + "        " + "  Version " + version;
}

}  // namespace common
