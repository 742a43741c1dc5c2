/*
 * Stores version data in an ELF note section and answers the Windows version calls from it.
 * Building goes from record to block to note through the encoders. Reading goes the other way: the
 * section table leads to the note, the note to the block, and the block is checked in full before
 * it is given out. The calls at the end expect their caller to ask for the size, fetch the block
 * and then look values up inside it. They share a per-thread error code, set on success as well as
 * on failure.
 */
#include "platform/version_resource.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <charconv>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/paths.h"
#include "platform/process.h"

namespace platform {
namespace {

thread_local uint32_t t_lastError = 0;

// Block layout: u32 total length, u32 magic, the fixed record (52 bytes), u16 language,
// u16 code page, u32 string count, then per string u16 key size, key + NUL, u16 value size,
// value + NUL (sizes count the NUL).
constexpr uint32_t kBlockMagic = 0x3152564b;  // "KVR1"
// With a fixed record of 52 bytes the translation starts at 60, the string count at 64 and the
// strings at 68, which is also the smallest possible block.
constexpr std::size_t kFixedOffset = 8;
constexpr std::size_t kTranslationOffset = kFixedOffset + sizeof(FixedFileInfo);
constexpr std::size_t kStringsOffset = kTranslationOffset + 4;
constexpr std::size_t kMinBlock = kStringsOffset + 4;
// These limits bound what is allocated from sizes that a file merely claims. The block limit is
// applied when decoding, the other two before a section or table is read.
constexpr std::size_t kMaxBlock = 64 * 1024;
constexpr std::size_t kMaxNoteSection = 1u << 20;
constexpr uint64_t kMaxSectionTable = 16u << 20;

uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t Le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Reads an ELF field of 2, 4 or 8 bytes in the image's byte order.
uint64_t Field(const char* p, std::size_t size, bool bigEndian) {
  // The most significant byte goes in first: index 0 upwards for big-endian, the last index
  // downwards for little-endian. The little-endian bytes 34 12 give 0x12 and then 0x1234.
  uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char b = static_cast<unsigned char>(p[bigEndian ? i : size - 1 - i]);
    v = (v << 8) | b;
  }
  return v;
}

// Walks the notes of a note section for ours.
VersionLookup NotesFind(std::string_view notes, bool bigEndian, std::string& block) {
  std::size_t pos = 0;
  while (notes.size() - pos >= 12) {
    uint64_t nameSize = Field(notes.data() + pos, 4, bigEndian);
    uint64_t descSize = Field(notes.data() + pos + 4, 4, bigEndian);
    uint64_t type = Field(notes.data() + pos + 8, 4, bigEndian);
    pos += 12;
    // Name and data are each padded to 4 bytes, so a length of 5 takes 8. The sum is done in 64
    // bits, where a length near the 32-bit maximum cannot wrap to a small one.
    uint64_t namePadded = (nameSize + 3) & ~uint64_t{3};
    uint64_t descPadded = (descSize + 3) & ~uint64_t{3};
    if (namePadded > notes.size() - pos) return VersionLookup::Malformed;
    std::string_view name = notes.substr(pos, nameSize);
    pos += namePadded;
    // Only the real length has to fit, because the last note may end without its padding; the step
    // to the next note is cut to what is left for the same reason.
    if (descSize > notes.size() - pos) return VersionLookup::Malformed;
    if (type == kVersionNoteType && name == std::string_view(kVersionNoteName, 4)) {
      block.assign(notes.substr(pos, descSize));
      return VersionLookup::Found;
    }
    pos += std::min<uint64_t>(descPadded, notes.size() - pos);
  }
  return VersionLookup::Malformed;  // our section without our note
}

std::string HostPathOf(const char* fileName) {
  if (!fileName || !*fileName) return {};
  if (fileName[0] == '/') return fileName;
  auto host = toHostPath(fileName);
  return host ? host->string() : std::string();
}

// The version data of a file: the block, or the error code why not. `present` tells whether the
// file carries version data at all (also when that data cannot be read).
struct FileVersionData {
  uint32_t error = 0;
  bool present = false;
  std::string block;
};

FileVersionData ReadFileVersionData(const char* fileName) {
  FileVersionData result;
  std::string host = HostPathOf(fileName);
  if (host.empty()) {
    result.error = kErrorFileNotFound;
    return result;
  }
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one; anything but a regular file is turned away after
  // fstat().
  int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.error = errno == EACCES ? kErrorAccessDenied : kErrorFileNotFound;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = S_ISDIR(st.st_mode) ? kErrorAccessDenied : kErrorResourceDataNotFound;
  } else {
    // pread() may return fewer bytes than asked, so it is repeated until the length is reached; an
    // error or the end of the file fails the read.
    ImageReader read = [fd](uint64_t offset, std::size_t length, char* out) {
      std::size_t done = 0;
      while (done < length) {
        ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
      }
      return true;
    };
    switch (FindVersionData(read, static_cast<uint64_t>(st.st_size), result.block)) {
      case VersionLookup::Found:
        result.present = true;
        // Decoded only to test it: a block that VerQueryValueA() would reject is reported as
        // invalid here, though the file still counts as having version data.
        if (!DecodeVersionRecord(result.block)) result.error = kErrorInvalidData;
        break;
      case VersionLookup::NotAnImage: result.error = kErrorResourceDataNotFound; break;
      case VersionLookup::NoVersionData: result.error = kErrorResourceTypeNotFound; break;
      case VersionLookup::Malformed:
        result.present = true;
        result.error = kErrorInvalidData;
        break;
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

std::optional<std::array<uint16_t, 4>> ParseVersionNumbers(std::string_view text) {
  std::array<uint16_t, 4> v{};
  std::size_t field = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (field < 4) {
    const char* start = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    unsigned value = 0;
    // At most 5 digits, so the value is at most 99999 and cannot overflow before the range test.
    // Leading zeros count as digits: "00001" passes and "000001" does not.
    if (p == start || p - start > 5 || std::from_chars(start, p, value).ec != std::errc() ||
        value > 65535)
      return std::nullopt;
    v[field++] = static_cast<uint16_t>(value);
    if (field < 4) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
  }
  if (p != end) return std::nullopt;
  return v;
}

std::string EncodeVersionRecord(const VersionRecord& record) {
  std::string out;
  Put32(out, 0);  // the total, filled in below
  Put32(out, kBlockMagic);
  auto ms = [](const std::array<uint16_t, 4>& v) { return (uint32_t{v[0]} << 16) | v[1]; };
  auto ls = [](const std::array<uint16_t, 4>& v) { return (uint32_t{v[2]} << 16) | v[3]; };
  // DecodeVersionRecord() reads the versions back at bytes 8 and 16 and the file type at byte 36,
  // so moving an entry here breaks it.
  const uint32_t fixed[13] = {kFixedFileInfoSignature,
                              0x00010000,
                              ms(record.fileVersion),
                              ls(record.fileVersion),
                              ms(record.productVersion),
                              ls(record.productVersion),
                              0x3f,
                              0,
                              0x00040004,
                              record.fileType,
                              0,
                              0,
                              0};
  for (uint32_t v : fixed) Put32(out, v);
  Put16(out, record.language);
  Put16(out, record.codePage);
  Put32(out, static_cast<uint32_t>(record.strings.size()));
  for (const auto& [key, value] : record.strings) {
    for (const std::string* s : {&key, &value}) {
      // The size counts the NUL: "abc" is written as 4 and an empty value as 1.
      Put16(out, static_cast<uint16_t>(s->size() + 1));
      out += *s;
      out.push_back('\0');
    }
  }
  const uint32_t total = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((total >> (8 * i)) & 0xff);
  return out;
}

// Accepts a block only when its sizes, marks and strings all agree; nothing is returned from a
// partly good one. VerQueryValueA() relies on this when it works out offsets from the decoded
// strings.
std::optional<VersionRecord> DecodeVersionRecord(std::string_view block) {
  if (block.size() < kMinBlock || block.size() > kMaxBlock) return std::nullopt;
  if (Le32(block.data()) != block.size() || Le32(block.data() + 4) != kBlockMagic)
    return std::nullopt;
  FixedFileInfo fixed;
  std::memcpy(&fixed, block.data() + kFixedOffset, sizeof fixed);
  if (Le32(block.data() + kFixedOffset) != kFixedFileInfoSignature) return std::nullopt;
  VersionRecord record;
  auto words = [&](std::size_t at) {
    uint32_t ms = Le32(block.data() + kFixedOffset + at),
             lsw = Le32(block.data() + kFixedOffset + at + 4);
    return std::array<uint16_t, 4>{
        static_cast<uint16_t>(ms >> 16), static_cast<uint16_t>(ms & 0xffff),
        static_cast<uint16_t>(lsw >> 16), static_cast<uint16_t>(lsw & 0xffff)};
  };
  record.fileVersion = words(8);
  record.productVersion = words(16);
  record.fileType = Le32(block.data() + kFixedOffset + 36);
  record.language = Le16(block.data() + kTranslationOffset);
  record.codePage = Le16(block.data() + kTranslationOffset + 2);
  uint32_t count = Le32(block.data() + kStringsOffset);
  std::size_t pos = kMinBlock;
  // Reads one sized string and moves pos past it. The last byte must be NUL and a NUL any earlier
  // is refused, so the string's length plus 1 always equals the stored size.
  auto text = [&](std::string& out) {
    if (block.size() - pos < 2) return false;
    std::size_t size = Le16(block.data() + pos);
    pos += 2;
    if (size == 0 || block.size() - pos < size || block[pos + size - 1] != '\0') return false;
    out.assign(block.substr(pos, size - 1));
    pos += size;
    return out.find('\0') == std::string::npos;
  };
  // A false count cannot run on: a key takes at least 4 bytes and a value at least 3, so the loop
  // fails once the block is used up.
  for (uint32_t i = 0; i < count; ++i) {
    std::string key, value;
    if (!text(key) || key.empty() || !text(value)) return std::nullopt;
    record.strings.emplace_back(std::move(key), std::move(value));
  }
  if (pos != block.size()) return std::nullopt;
  return record;
}

// Lays out what NotesFind() walks: three 4-byte numbers, the 4-byte name, the block. The stored
// data size leaves out the padding at the end: a block of 70 bytes makes a note of 86, filled to
// 88.
std::string EncodeVersionNote(std::string_view block) {
  std::string out;
  Put32(out, 4);
  Put32(out, static_cast<uint32_t>(block.size()));
  Put32(out, kVersionNoteType);
  out.append(kVersionNoteName, 4);
  out += block;
  while (out.size() % 4) out.push_back('\0');
  return out;
}

// Follows the ELF header to the section table, from there to the section names, and then to the
// section with our name. Offsets and sizes from the file are checked against its size before they
// are used to read, and block is written only when the note is found.
VersionLookup FindVersionData(const ImageReader& read, uint64_t size, std::string& block) {
  char ident[16];
  if (size < 16 || !read(0, 16, ident) ||
      std::memcmp(ident,
                  "\x7f"
                  "ELF",
                  4) != 0)
    return VersionLookup::NotAnImage;
  const bool is64 = ident[4] == 2;
  const bool bigEndian = ident[5] == 2;
  if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
    return VersionLookup::NotAnImage;
  const std::size_t headerSize = is64 ? 64 : 52;
  char header[64];
  if (size < headerSize || !read(0, headerSize, header)) return VersionLookup::NotAnImage;
  auto f = [&](const char* p, std::size_t n) { return Field(p, n, bigEndian); };
  const uint64_t shoff = is64 ? f(header + 40, 8) : f(header + 32, 4);
  const uint64_t shentsize = f(header + (is64 ? 58 : 46), 2);
  uint64_t shnum = f(header + (is64 ? 60 : 48), 2);
  uint64_t shstrndx = f(header + (is64 ? 62 : 50), 2);
  if (shoff == 0) return VersionLookup::NoVersionData;  // no section table (nothing to find)
  const std::size_t entry = is64 ? 64 : 40;
  if (shentsize < entry || shoff >= size) return VersionLookup::Malformed;

  auto sectionHeader = [&](const std::string& table, uint64_t index) {
    return table.data() + index * shentsize;
  };
  struct Section {
    uint64_t name, type, offset, size, link;
  };
  auto parse = [&](const char* p) {
    if (is64) return Section{f(p, 4), f(p + 4, 4), f(p + 24, 8), f(p + 32, 8), f(p + 40, 4)};
    return Section{f(p, 4), f(p + 4, 4), f(p + 16, 4), f(p + 20, 4), f(p + 24, 4)};
  };
  if (shnum == 0 || shstrndx == 0xffff) {  // counts too large for the header live in section 0
    std::string first(entry, '\0');
    if (size - shoff < entry || !read(shoff, entry, first.data())) return VersionLookup::Malformed;
    Section zero = parse(first.data());
    if (shnum == 0) shnum = zero.size;
    if (shstrndx == 0xffff) shstrndx = zero.link;
  }
  if (shnum == 0) return VersionLookup::NoVersionData;
  // The division comes first so that the product cannot overflow. With 64-byte entries the 16 MiB
  // limit allows 262144 sections.
  if (shnum > kMaxSectionTable / shentsize || shnum * shentsize > size - shoff)
    return VersionLookup::Malformed;
  std::string table(shnum * shentsize, '\0');
  if (!read(shoff, table.size(), table.data())) return VersionLookup::Malformed;
  if (shstrndx >= shnum) return VersionLookup::Malformed;
  Section names = parse(sectionHeader(table, shstrndx));
  if (names.offset > size || names.size > size - names.offset || names.size > kMaxSectionTable)
    return VersionLookup::Malformed;
  std::string nameTable(names.size, '\0');
  if (!read(names.offset, nameTable.size(), nameTable.data())) return VersionLookup::Malformed;

  const std::string_view wanted = kVersionSectionName;
  for (uint64_t i = 0; i < shnum; ++i) {
    Section s = parse(sectionHeader(table, i));
    // A section whose name cannot be read from the name table is passed over; it does not fail the
    // image.
    if (s.name >= nameTable.size()) continue;
    std::size_t end = nameTable.find('\0', s.name);
    if (end == std::string::npos ||
        std::string_view(nameTable).substr(s.name, end - s.name) != wanted)
      continue;
    const uint64_t kNoBits = 8;
    if (s.type == kNoBits || s.offset > size || s.size > size - s.offset ||
        s.size > kMaxNoteSection)
      return VersionLookup::Malformed;
    std::string notes(s.size, '\0');
    if (!read(s.offset, notes.size(), notes.data())) return VersionLookup::Malformed;
    return NotesFind(notes, bigEndian, block);
  }
  return VersionLookup::NoVersionData;
}

uint32_t versionLastError() { return t_lastError; }

std::string languageName(uint16_t language) {
  switch (language) {
    case 0x0000: return "Language Neutral";
    case 0x0407: return "German (Germany)";
    case 0x0409: return "English (United States)";
    case 0x040c: return "French (France)";
    case 0x0809: return "English (United Kingdom)";
    case 0x0c0a: return "Spanish (Spain)";
    case 0x1009: return "English (Canada)";
    default: return "Unknown language";
  }
}

std::optional<std::string> codePageName(uint32_t codePage) {
  switch (codePage) {
    case 437: return "437   (OEM - United States)";
    case 850: return "850   (OEM - Multilingual Latin I)";
    case 1200: return "1200  (Unicode)";
    case 1250: return "1250  (ANSI - Central Europe)";
    case 1252: return "1252  (ANSI - Latin I)";
    case 65001: return "65001 (UTF-8)";
    default: return std::nullopt;
  }
}

// Windows library names also match their Linux counterpart: "Grid.ocx" is looked for as itself and
// as "libGrid.so". Only the last part of a loaded object's path is compared, without regard to
// case, and the result is empty when none matches.
std::string loadedModulePath(std::string_view fileName) {
  std::vector<std::string> names{std::string(fileName)};
  auto dot = fileName.rfind('.');
  if (dot != std::string_view::npos) {
    std::string_view ext = fileName.substr(dot);
    if (EqualNoCase(ext, ".ocx") || EqualNoCase(ext, ".dll"))
      names.push_back("lib" + std::string(fileName.substr(0, dot)) + ".so");
  }
  struct Search {
    const std::vector<std::string>* names;
    std::string found;
  } search{&names, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        std::string path = info->dlpi_name;
        std::string base = std::filesystem::path(path).filename().string();
        for (const auto& n : *s->names) {
          if (EqualNoCase(base, n)) {
            s->found = path;
            return 1;
          }
        }
        return 0;
      },
      &search);
  return search.found;
}

std::string modulePathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
  // The main program comes first in the list of loaded objects; its name is as it was started.
  const void* mainBase = nullptr;
  dl_iterate_phdr(
      [](dl_phdr_info* i, std::size_t, void* data) {
        *static_cast<const void**>(data) = reinterpret_cast<const void*>(i->dlpi_addr);
        return 1;
      },
      &mainBase);
  if (info.dli_fbase == mainBase || !*info.dli_fname) return runningProgramFile();
  std::error_code ec;
  // A library may have been loaded by a relative name, which is resolved against the current
  // folder at the time of this call; if that fails, the name is returned as it is.
  auto absolute = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : absolute.string();
}

}  // namespace platform

uint32_t GetFileVersionInfoSizeA(const char* fileName, uint32_t* handle) {
  if (handle) *handle = 0;
  platform::FileVersionData data = platform::ReadFileVersionData(fileName);
  if (!data.present) {
    platform::t_lastError = data.error;
    return 0;
  }
  // Data that is there but unreadable still has a size; reading it then fails.
  platform::t_lastError = 0;
  // A malformed section leaves the block empty, and 0 would tell the caller that there is no
  // version data, so the answer is at least 68.
  return static_cast<uint32_t>(std::max<std::size_t>(data.block.size(), platform::kMinBlock));
}

bool GetFileVersionInfoA(const char* fileName, uint32_t, uint32_t length, void* data) {
  // The file is read again, not kept from the size call, so it may have changed in between; the
  // length test below covers a block that has grown.
  platform::FileVersionData version = platform::ReadFileVersionData(fileName);
  platform::t_lastError = version.error;
  if (version.error != 0) return false;
  if (!data || length < version.block.size()) {
    platform::t_lastError = platform::kErrorInsufficientBuffer;
    return false;
  }
  std::memcpy(data, version.block.data(), version.block.size());
  return true;
}

bool VerQueryValueA(const void* block, const char* subBlock, void** buffer, uint32_t* length) {
  using namespace platform;
  if (buffer) *buffer = nullptr;
  if (length) *length = 0;
  if (!block || !subBlock || !buffer || !length) {
    t_lastError = kErrorInvalidData;
    return false;
  }
  const char* base = static_cast<const char*>(block);
  // The length comes from the block's own first field, so the caller must pass a whole block as
  // GetFileVersionInfoA() filled it.
  std::string_view data(base, Le32(base));
  auto record = DecodeVersionRecord(data);
  if (!record) {
    t_lastError = kErrorInvalidData;
    return false;
  }
  std::string_view sub = subBlock;
  // Answers point into the caller's block and stay valid only as long as it does; the decoded
  // record is a copy used for the lookup.
  auto found = [&](std::size_t offset, uint32_t size) {
    *buffer = const_cast<char*>(base + offset);
    *length = size;
    t_lastError = 0;
    return true;
  };
  if (sub == "\\") return found(kFixedOffset, sizeof(FixedFileInfo));
  if (EqualNoCase(sub, "\\VarFileInfo\\Translation")) return found(kTranslationOffset, 4);
  constexpr std::string_view kStrings = "\\StringFileInfo\\";
  // After the prefix come 8 hex digits, a backslash and a key of at least one character, which is
  // why the length must exceed the prefix by more than 9.
  if (sub.size() > kStrings.size() + 9 && EqualNoCase(sub.substr(0, kStrings.size()), kStrings) &&
      sub[kStrings.size() + 8] == '\\') {
    char table[9];
    // Language 0x0409 with code page 1252 gives "040904e4", as 1252 is 0x4e4; the query must name
    // this one table.
    std::snprintf(table, sizeof table, "%.4x%.4x", record->language, record->codePage);
    std::string_view key = sub.substr(kStrings.size() + 9);
    if (EqualNoCase(sub.substr(kStrings.size(), 8), table)) {
      std::size_t pos = kMinBlock;
      for (const auto& [k, v] : record->strings) {
        // Retraces the layout: the key's size field, the key and its NUL, then the value's size
        // field. With pos 68 and the key "FileVersion" the value starts at 68 + 2 + 11 + 1 + 2 =
        // 84; a value "1.0" puts the next key's size field at 88.
        std::size_t valueAt = pos + 2 + k.size() + 1 + 2;
        if (EqualNoCase(k, key)) return found(valueAt, static_cast<uint32_t>(v.size() + 1));
        pos = valueAt + v.size() + 1;
      }
    }
  }
  t_lastError = kErrorResourceTypeNotFound;
  return false;
}
