#pragma once
// A network printer on loopback: listens on 127.0.0.1 at an ephemeral port and stores every
// accepted connection's bytes as one job file, "job-1.pdf", "job-2.pdf", ... in a folder. A job
// file appears (by rename) only once its connection has closed.
#include <atomic>
#include <filesystem>
#include <thread>

namespace testing_support {

class PrintSink {
 public:
  // Starts listening; throws std::runtime_error when it cannot.
  explicit PrintSink(std::filesystem::path folder);
  ~PrintSink();
  PrintSink(const PrintSink&) = delete;
  PrintSink& operator=(const PrintSink&) = delete;

  int port() const { return port_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  void serve();

  std::filesystem::path folder_;
  int listener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int port_ = 0;
  int jobs_ = 0;
  std::thread thread_;
};

}  // namespace testing_support
