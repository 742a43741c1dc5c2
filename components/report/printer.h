#pragma once
// The report's printer: a CUPS print queue by name, the number of copies, and numbered settings
// that layouts set.
#include <map>
#include <string>

namespace report {

class Printer {
 public:
  // The queue printed to; empty means the system's default queue.
  const std::string& deviceName() const { return deviceName_; }
  // Selects a queue by name (without regard to case); platform::Error 482 saying why when it
  // cannot (no such queue, no scheduler), and the previous name stays.
  void setDeviceName(const std::string& name);

  int copies() const { return copies_; }
  void setCopies(int copies);  // platform::Error 380 when negative

  // Numbered printer settings (the layouts set setting 61 to 0). They are kept and have no
  // effect on what is printed.
  int setting(int id) const;
  void setSetting(int id, int value) { settings_[id] = value; }

 private:
  std::string deviceName_;
  int copies_ = 1;
  std::map<int, int> settings_;
};

}  // namespace report
