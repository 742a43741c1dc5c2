#pragma once
// The ink library's small file layer: files named by Windows paths, read or written through a
// handle with the C runtime's shapes (size and count, seek origins), all synchronous.
#include <cstddef>
#include <cstdint>

namespace penware {

struct PwFile;  // an open file; closed (and freed) by PwFileClose

// A mode beginning with "r" opens for reading (the file must exist and be a regular file); any
// other mode opens for writing, creating or emptying the file. Null on failure. Opening never
// blocks: a FIFO or device is refused.
PwFile* PwFileOpen(const char* name, const char* mode);
int PwFileClose(PwFile* file);  // 0, or -1 on failure; the handle is gone either way
// Size x count bytes; the number of bytes moved.
size_t PwFileWrite(PwFile* file, const void* data, size_t size, size_t count);
size_t PwFileRead(PwFile* file, void* data, size_t size, size_t count);
// Origin 0 from the start, 1 from the current position, any other from the end; 0 or 1.
int PwFileSeek(PwFile* file, int64_t offset, int origin);
int64_t PwFileTell(PwFile* file);  // -1 on failure
size_t PwFilePutByte(int byte, PwFile* file);
size_t PwFilePutString(const char* text, PwFile* file);

}  // namespace penware
