#pragma once
// Version resources of our own binaries. A binary carries one version record in an ELF note
// (section ".note.kel.version", note name "KEL", type kVersionNoteType), embedded at build time by
// the CMake function kel_version_resource. The record holds the fixed version record (52 bytes,
// laid out as the Windows one), one translation (language, code page) and a string table
// (CompanyName, FileVersion, ...). The functions below read it as the Windows version functions
// read a version resource; the record is little-endian whatever the binary's byte order.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

inline constexpr const char* kVersionSectionName = ".note.kel.version";
inline constexpr const char* kVersionNoteName = "KEL";
inline constexpr uint32_t kVersionNoteType = 0x4b56;  // "VK"

// Error codes the version functions leave in versionLastError().
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidData = 13;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorResourceDataNotFound = 1812;  // not an image with resources
inline constexpr uint32_t kErrorResourceTypeNotFound = 1813;  // an image without version data

// The fixed version record, as the platform lays it out (52 bytes).
struct FixedFileInfo {
  uint32_t dwSignature = 0;  // 0xFEEF04BD
  uint32_t dwStrucVersion = 0;
  uint32_t dwFileVersionMS = 0;
  uint32_t dwFileVersionLS = 0;
  uint32_t dwProductVersionMS = 0;
  uint32_t dwProductVersionLS = 0;
  uint32_t dwFileFlagsMask = 0;
  uint32_t dwFileFlags = 0;
  uint32_t dwFileOS = 0;
  uint32_t dwFileType = 0;
  uint32_t dwFileSubtype = 0;
  uint32_t dwFileDateMS = 0;
  uint32_t dwFileDateLS = 0;
};
static_assert(sizeof(FixedFileInfo) == 52);
inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// What a version record holds, for writing one.
struct VersionRecord {
  std::array<uint16_t, 4> fileVersion{};
  std::array<uint16_t, 4> productVersion{};
  uint32_t fileType = 1;  // 1 application, 2 library
  uint16_t language = 0x0409;
  uint16_t codePage = 1252;
  std::vector<std::pair<std::string, std::string>> strings;  // key, value (no NUL inside)
};

// "a.b.c.d" (each 0..65535) as four numbers; nothing for anything else.
std::optional<std::array<uint16_t, 4>> ParseVersionNumbers(std::string_view text);

// The version data block of a record (what GetFileVersionInfoA copies out), and back: the
// decoder checks every length and gives nothing for a malformed block.
std::string EncodeVersionRecord(const VersionRecord& record);
std::optional<VersionRecord> DecodeVersionRecord(std::string_view block);
// The ELF note (header, "KEL", the block) that carries a block.
std::string EncodeVersionNote(std::string_view block);

// Reads `length` bytes at `offset` of an image; false when they are not all there.
using ImageReader = std::function<bool(uint64_t offset, std::size_t length, char* out)>;
enum class VersionLookup { Found, NotAnImage, NoVersionData, Malformed };
// Finds the version data block in an ELF image of `size` bytes. Every offset and length read
// from the image is checked against `size` before it is used.
VersionLookup FindVersionData(const ImageReader& read, uint64_t size, std::string& block);

// The last error code of the version functions on this thread; 0 after a success.
uint32_t versionLastError();

// The platform's name of a language (VerLanguageName), "Unknown language" for others.
std::string languageName(uint16_t language);
// The platform's name of a code page ("1252  (ANSI - Latin I)"); nothing for one it does not know.
std::optional<std::string> codePageName(uint32_t codePage);

// The full host path of a shared object loaded in this process whose file name (without folder)
// equals `fileName` ignoring letter case; a Windows library name "X.ocx" or "X.dll" also finds
// "libX.so". Empty when none is loaded.
std::string loadedModulePath(std::string_view fileName);
// The full host path of the loaded shared object (or program) holding `address`.
std::string modulePathOf(const void* address);

}  // namespace platform

// The platform's version functions. File names beginning with "/" are host paths; others are
// Windows paths of the prefix. Only regular files are read.
// The size of the file's version data; 0 (with the reason in versionLastError) when there is none.
// Data that is there but malformed still gives a size, and GetFileVersionInfoA then fails.
uint32_t GetFileVersionInfoSizeA(const char* fileName, uint32_t* handle);
// Copies the file's version data into `data` (of `length` bytes); false when it cannot.
bool GetFileVersionInfoA(const char* fileName, uint32_t handle, uint32_t length, void* data);
// Finds a value in version data: "\" (the fixed record), "\VarFileInfo\Translation" (language
// and code page, 4 bytes), "\StringFileInfo\<llllcccc>\<key>" (a NUL-terminated text; length in
// characters with the NUL). Keys and hexadecimal digits match ignoring letter case.
bool VerQueryValueA(const void* block, const char* subBlock, void** buffer, uint32_t* length);
