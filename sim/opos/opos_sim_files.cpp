#include "sim/opos/opos_sim_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sim {

OposSimFiles::OposSimFiles(const std::filesystem::path& folder)
    : script_(folder / "opos.script"), log_(folder / "opos.log"), memory_(folder / "opos-memory") {
  std::filesystem::create_directories(memory_);
  std::ofstream(script_).flush();
  ::setenv("KEL_SIM_OPOS_SCRIPT", script_.c_str(), 1);
  ::setenv("KEL_SIM_OPOS_LOG", log_.c_str(), 1);
  ::setenv("KEL_SIM_OPOS_MEMORY", memory_.c_str(), 1);
}

OposSimFiles::~OposSimFiles() {
  ::unsetenv("KEL_SIM_OPOS_SCRIPT");
  ::unsetenv("KEL_SIM_OPOS_LOG");
  ::unsetenv("KEL_SIM_OPOS_MEMORY");
}

void OposSimFiles::script(const std::vector<std::string>& lines) const {
  std::ofstream out(script_, std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
}

std::vector<std::string> OposSimFiles::log() const {
  std::ifstream in(log_);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string OposSimFiles::logText() const {
  std::ostringstream all;
  for (const std::string& line : log()) all << line << '\n';
  return all.str();
}

void OposSimFiles::clearLog() const { std::ofstream(log_, std::ios::trunc).flush(); }

std::vector<std::string> OposSimFiles::logOf(std::string_view prefix) const {
  std::vector<std::string> lines;
  for (std::string& line : log())
    if (line.starts_with(prefix)) lines.push_back(std::move(line));
  return lines;
}

void OposSimFiles::storeSampleForm(int index, std::string_view fileName) const {
  std::filesystem::copy_file(SampleFormsFolder() / fileName,
                             memory_ / ("form" + std::to_string(index) + ".icg"),
                             std::filesystem::copy_options::overwrite_existing);
}

std::filesystem::path SampleFormsFolder() { return KEL_SIM_OPOS_FORMS; }

}  // namespace sim
