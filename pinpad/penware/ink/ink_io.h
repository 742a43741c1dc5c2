#pragma once
// Byte sources and sinks the blob and packed-stream functions share: a C runtime stream or a
// handle of the ink file layer, seen through one small interface.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "pinpad/penware/ink/ink_file.h"

namespace penware::detail {

class InkIo {
 public:
  virtual ~InkIo() = default;
  virtual size_t read(void* data, size_t n) = 0;
  virtual size_t write(const void* data, size_t n) = 0;
  virtual bool seek(int64_t position) = 0;  // from the start
  virtual int64_t tell() = 0;               // -1 on failure
};

class StdioIo final : public InkIo {
 public:
  explicit StdioIo(std::FILE* stream) : stream_(stream) {}
  size_t read(void* data, size_t n) override { return std::fread(data, 1, n, stream_); }
  size_t write(const void* data, size_t n) override { return std::fwrite(data, 1, n, stream_); }
  bool seek(int64_t position) override {
    return std::fseek(stream_, static_cast<long>(position), SEEK_SET) == 0;
  }
  int64_t tell() override { return std::ftell(stream_); }

 private:
  std::FILE* stream_;
};

class HandleIo final : public InkIo {
 public:
  explicit HandleIo(PwFile* file) : file_(file) {}
  size_t read(void* data, size_t n) override { return PwFileRead(file_, data, 1, n); }
  size_t write(const void* data, size_t n) override { return PwFileWrite(file_, data, 1, n); }
  bool seek(int64_t position) override { return PwFileSeek(file_, position, 0) == 0; }
  int64_t tell() override { return PwFileTell(file_); }

 private:
  PwFile* file_;
};

}  // namespace penware::detail
