#include "platform/registry.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

enum class Hive { User, Machine };

constexpr std::string_view kUserRootName = "HKEY_CURRENT_USER";
constexpr std::string_view kMachineRootName = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kEol = "\r\n";

// ---- Names -------------------------------------------------------------------------------

// Upper case of a Windows-1252 character, letters with accents included, so that names compare
// without regard to case as Windows compares them.
char foldChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return ch;
  }
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldChar(a[i]) != foldChar(b[i])) return false;
  return true;
}

std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = foldChar(c);
  return out;
}

// A name with a control character cannot stand on one line of the hive file.
bool hasControlChar(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

using KeyPath = std::vector<std::string>;  // Windows-1252 components

// A sub-key path given to the API (UTF-8): nothing when it is malformed.
std::optional<KeyPath> parseSubKey(const char* subKey) {
  KeyPath out;
  if (!subKey || !*subKey) return out;
  std::string a = utf8ToAnsi(subKey);
  if (a[0] == '\\') return std::nullopt;
  size_t start = 0;
  while (start < a.size()) {
    size_t end = a.find('\\', start);
    if (end == std::string::npos) end = a.size();
    if (end == start) return std::nullopt;  // "a\\b"
    out.push_back(a.substr(start, end - start));
    start = end + 1;  // a single trailing "\" is allowed
  }
  return out;
}

// ---- The hive in memory ------------------------------------------------------------------

// Names and string data in Windows-1252; data as Windows stores it (a REG_SZ ends in its NUL).
// A line of the hive file that could not be read is kept as a `raw` entry among the values, its
// bytes (with its line ending) in `data`, so that it is written back where it stood.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
  bool raw = false;
};

bool isStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Keys nest at most this deep below a hive's root, as on Windows; a hive file with deeper keys
// is damaged and is not touched.
constexpr size_t kMaxKeyDepth = 512;

struct Key {
  std::string name;
  std::vector<Value> values;                             // in the order of the hive file
  std::unordered_map<std::string, size_t> valueIndex;    // folded name -> position in `values`
  std::map<std::string, std::unique_ptr<Key>> children;  // by folded name: sorted without case
  // Lines that followed this key's section in the file but belong to no key we can read (a
  // damaged section header and the lines under it, a section of another root): written back
  // after this key's section. On the root, lines before the first section.
  std::vector<std::string> afterSection;

  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Frees the sub-keys one at a time rather than by recursion down the tree.
  ~Key() {
    std::vector<std::unique_ptr<Key>> pending;
    takeChildren(pending);
    while (!pending.empty()) {
      std::unique_ptr<Key> k = std::move(pending.back());
      pending.pop_back();
      k->takeChildren(pending);
    }
  }
  // Moves the sub-keys onto a stack, so that they come off it in sorted order.
  void takeChildren(std::vector<std::unique_ptr<Key>>& into) {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      into.push_back(std::move(it->second));
    children.clear();
  }

  Value* findValue(std::string_view n) {
    auto it = valueIndex.find(fold(n));
    return it == valueIndex.end() ? nullptr : &values[it->second];
  }
  void setValue(std::string_view n, DWORD type, std::string data) {
    auto [it, inserted] = valueIndex.try_emplace(fold(n), values.size());
    if (inserted) {
      values.push_back({std::string(n), type, std::move(data), false});
    } else {
      values[it->second].type = type;
      values[it->second].data = std::move(data);
    }
  }
  bool deleteValue(std::string_view n) {
    auto it = valueIndex.find(fold(n));
    if (it == valueIndex.end()) return false;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
    valueIndex.clear();
    for (size_t i = 0; i < values.size(); ++i)
      if (!values[i].raw) valueIndex.emplace(fold(values[i].name), i);
    return true;
  }
  void addRawLine(std::string_view bytes) {
    values.push_back({{}, REG_NONE, std::string(bytes), true});
  }
  bool hasValues() const {
    for (const Value& v : values)
      if (!v.raw) return true;
    return false;
  }
  // Removes the values and sub-keys, with the lines kept in their sections. Lines that followed
  // the sub-keys' sections belong to no key we read (a damaged header and what stood under it):
  // they stay, and follow this key's section now.
  void clear() {
    values.clear();
    valueIndex.clear();
    std::vector<std::unique_ptr<Key>> pending;
    takeChildren(pending);
    while (!pending.empty()) {
      std::unique_ptr<Key> k = std::move(pending.back());
      pending.pop_back();
      for (std::string& line : k->afterSection) afterSection.push_back(std::move(line));
      k->takeChildren(pending);
    }
  }
  // Removes the sub-key `n` with everything below it, as clear() does.
  bool removeChild(std::string_view n) {
    auto it = children.find(fold(n));
    if (it == children.end()) return false;
    std::unique_ptr<Key> gone = std::move(it->second);
    children.erase(it);
    gone->clear();
    for (std::string& line : gone->afterSection) afterSection.push_back(std::move(line));
    return true;
  }
  Key* child(std::string_view n) {
    auto it = children.find(fold(n));
    return it == children.end() ? nullptr : it->second.get();
  }
  Key& childOrCreate(std::string_view n, bool& created) {
    auto& slot = children[fold(n)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = std::string(n);
      created = true;
    }
    return *slot;
  }
};

Key* findKey(Key& root, const KeyPath& path) {
  Key* k = &root;
  for (const std::string& c : path) {
    k = k->child(c);
    if (!k) return nullptr;
  }
  return k;
}

Key& createKey(Key& root, const KeyPath& path, bool& created) {
  Key* k = &root;
  for (const std::string& c : path) k = &k->childOrCreate(c, created);
  return *k;
}

// ---- REGEDIT4 text -----------------------------------------------------------------------

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// A quoted text starting at s[pos] == '"': "\\" and "\"" are escapes; any other backslash is
// kept as it stands, which forgives a hand-written "C:\Path". Sets `pos` past the closing quote.
std::optional<std::string> unquote(std::string_view s, size_t& pos) {
  std::string out;
  for (size_t i = pos + 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[++i];
    } else if (c == '"') {
      pos = i + 1;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<uint32_t> parseHexNumber(std::string_view s, size_t maxDigits) {
  s = trimBlanks(s);
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

// "aa,bb,cc" (blanks allowed, may be empty).
std::optional<std::string> parseHexBytes(std::string_view s) {
  std::string out;
  s = trimBlanks(s);
  if (s.empty()) return out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(',', start);
    if (end == std::string_view::npos) end = s.size();
    auto b = parseHexNumber(s.substr(start, end - start), 2);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
    start = end + 1;
  }
  return out;
}

std::string hexBytes(std::string_view data) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out += ',';
    auto c = static_cast<unsigned char>(data[i]);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The hive and the path below its root that a section name ("HKEY_CLASSES_ROOT\CLSID") stands
// for; nothing for a root that is not ours.
std::optional<Hive> sectionRoot(std::string_view rootName, KeyPath& path) {
  std::string r = toUpper(rootName);
  if (r == "HKEY_CURRENT_USER" || r == "HKCU") return Hive::User;
  if (r == "HKEY_LOCAL_MACHINE" || r == "HKLM") return Hive::Machine;
  if (r == "HKEY_CLASSES_ROOT" || r == "HKCR") {
    path = {"Software", "Classes"};
    return Hive::Machine;
  }
  return std::nullopt;
}

// One line of a hive file: its text without the line ending, and its bytes with it.
struct Line {
  std::string_view text;
  std::string_view bytes;
};

// Reads a hive file. False when it is not a REGEDIT4 file or its keys nest deeper than
// kMaxKeyDepth. "[-key]" and "name"=- remove, as in a file for import. Comments and lines that
// cannot be read are kept in their place (see Value::raw and Key::afterSection): a damaged
// section header keeps the lines under it up to the next header it can read.
bool parseHive(std::string_view text, Hive hive, Key& root) {
  std::string converted;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {  // saved as UTF-8 by an editor
    converted = utf8ToAnsi(text.substr(3));
    text = converted;
  }
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, text.substr(start, next - start)});
    start = next;
  }
  size_t i = 0;
  while (i < lines.size() && trimBlanks(lines[i].text).empty()) ++i;
  if (i == lines.size()) return true;  // an empty file is an empty hive
  if (toUpper(trimBlanks(lines[i].text)) != "REGEDIT4") return false;
  ++i;

  std::vector<Key*> chain{&root};  // the keys along the last section's path, the root first
  KeyPath chainPath;               // that path
  Key* current = nullptr;          // the section being read
  Key* lastSection = &root;        // lines outside any section we read follow this one's
  auto keepOutside = [&](std::string_view bytes) { lastSection->afterSection.emplace_back(bytes); };
  for (; i < lines.size(); ++i) {
    std::string_view line = trimBlanks(lines[i].text);
    if (line.empty()) continue;
    if (line[0] != '[' && (!current || line[0] == ';')) {
      if (current)
        current->addRawLine(lines[i].bytes);
      else
        keepOutside(lines[i].bytes);
      continue;
    }

    if (line[0] == '[') {
      current = nullptr;
      size_t close = line.rfind(']');
      std::string_view inner = close == std::string_view::npos || close < 1
                                   ? std::string_view()
                                   : line.substr(1, close - 1);
      bool remove = !inner.empty() && inner[0] == '-';
      if (remove) inner.remove_prefix(1);
      size_t slash = inner.find('\\');
      KeyPath path;
      auto h = inner.empty() ? std::nullopt : sectionRoot(inner.substr(0, slash), path);
      if (!h || *h != hive) {  // damaged, or a root that is not this hive's
        keepOutside(lines[i].bytes);
        continue;
      }
      if (slash != std::string_view::npos) {
        std::string_view rest = inner.substr(slash + 1);
        size_t s = 0;
        while (s <= rest.size()) {
          size_t e = rest.find('\\', s);
          if (e == std::string_view::npos) e = rest.size();
          if (e > s) path.emplace_back(rest.substr(s, e - s));
          if (path.size() > kMaxKeyDepth) return false;
          s = e + 1;
        }
      }
      if (remove) {
        chain.resize(1);  // the keys of the previous path may be gone
        chainPath.clear();
        // Lines kept after the removed sections follow the parent's now, and so do the next.
        if (path.empty()) {
          root.clear();
          lastSection = &root;
        } else {
          KeyPath parentPath(path.begin(), path.end() - 1);
          Key* parent = findKey(root, parentPath);
          if (parent && parent->removeChild(path.back())) lastSection = parent;
        }
        continue;
      }
      // Sections come parent first, so the walk starts where the previous section's path and
      // this one part: a deep hive does not cost a walk from the root for every section.
      size_t same = 0;
      while (same < path.size() && same < chainPath.size() && sameName(path[same], chainPath[same]))
        ++same;
      chain.resize(same + 1);
      chainPath.resize(same);
      for (size_t c = same; c < path.size(); ++c) {
        bool created = false;
        chain.push_back(&chain.back()->childOrCreate(path[c], created));
        chainPath.push_back(std::move(path[c]));
      }
      current = chain.back();
      lastSection = current;
      continue;
    }

    // A value line of the current section; kept as it stands when it cannot be read.
    size_t first = i;
    auto keepRaw = [&] {
      for (size_t j = first; j <= i; ++j) current->addRawLine(lines[j].bytes);
    };
    if (line[0] != '"' && line[0] != '@') {
      keepRaw();
      continue;
    }
    std::string name;
    size_t pos = 1;
    if (line[0] == '"') {
      pos = 0;
      auto n = unquote(line, pos);
      if (!n) {
        keepRaw();
        continue;
      }
      name = *n;
    }
    std::string_view rest = trimBlanks(line.substr(pos));
    if (rest.empty() || rest[0] != '=') {
      keepRaw();
      continue;
    }
    rest = trimBlanks(rest.substr(1));

    if (rest == "-") {
      current->deleteValue(name);
    } else if (!rest.empty() && rest[0] == '"') {
      size_t p = 0;
      auto s = unquote(rest, p);
      if (s)
        current->setValue(name, REG_SZ, *s + '\0');
      else
        keepRaw();
    } else if (rest.substr(0, 6) == "dword:") {
      if (auto v = parseHexNumber(rest.substr(6), 8)) {
        std::string data(4, '\0');
        for (int b = 0; b < 4; ++b) data[static_cast<size_t>(b)] = static_cast<char>(*v >> (8 * b));
        current->setValue(name, REG_DWORD, data);
      } else {
        keepRaw();
      }
    } else if (rest.substr(0, 3) == "hex") {
      // "hex:" is REG_BINARY, "hex(n):" type n; the bytes may run on over lines ending in "\".
      // A blank line, a comment, a value or a section header is no continuation.
      auto continues = [&](size_t j) {
        std::string_view next = trimBlanks(lines[j].text);
        return !next.empty() && next[0] != ';' && next[0] != '"' && next[0] != '@' &&
               next[0] != '[';
      };
      std::string all(rest);
      while (!all.empty() && all.back() == '\\' && i + 1 < lines.size() && continues(i + 1)) {
        all.pop_back();
        all += trimBlanks(lines[++i].text);
      }
      std::string_view h = all;
      std::optional<DWORD> type = REG_BINARY;
      size_t colon = h.find(':');
      std::string_view kind = colon == std::string_view::npos ? "?" : h.substr(3, colon - 3);
      if (!kind.empty()) {
        type = kind.size() >= 3 && kind.front() == '(' && kind.back() == ')'
                   ? parseHexNumber(kind.substr(1, kind.size() - 2), 8)
                   : std::nullopt;
      }
      std::optional<std::string> bytes;
      if (type) bytes = parseHexBytes(h.substr(colon + 1));
      if (bytes)
        current->setValue(name, *type, *bytes);
      else
        keepRaw();
    } else {
      keepRaw();
    }
  }
  return true;
}

std::string valueLine(const Value& v) {
  std::string out = v.name.empty() ? "@" : quote(v.name);
  out += '=';
  std::string_view data = v.data;
  bool plainText = v.type == REG_SZ && !data.empty() && data.back() == '\0' &&
                   !hasControlChar(data.substr(0, data.size() - 1));
  if (plainText) {
    out += quote(data.substr(0, data.size() - 1));
  } else if (v.type == REG_DWORD && data.size() == 4) {
    uint32_t n = 0;
    for (int b = 3; b >= 0; --b)
      n = (n << 8) | static_cast<unsigned char>(data[static_cast<size_t>(b)]);
    char buf[16];
    snprintf(buf, sizeof buf, "dword:%08x", n);
    out += buf;
  } else if (v.type == REG_BINARY) {
    out += "hex:" + hexBytes(data);
  } else {
    // Texts with line breaks or other control characters, and every other type.
    char buf[24];
    snprintf(buf, sizeof buf, "hex(%x):", v.type);
    out += buf + hexBytes(data);
  }
  return out;
}

void appendLine(std::string& out, std::string_view bytes) {
  out += bytes;
  if (bytes.empty() || bytes.back() != '\n') out += kEol;  // the file's last line had no ending
}

// One key's section: its header, the default value first as regedit writes it, the other values
// and the kept lines in their order, a blank line, and the lines that followed the section.
void writeSection(std::string& out, std::string_view path, const Key& key) {
  out += '[';
  out += path;
  out += ']';
  out += kEol;
  for (const Value& v : key.values)
    if (!v.raw && v.name.empty()) out += valueLine(v) + std::string(kEol);
  for (const Value& v : key.values) {
    if (v.raw)
      appendLine(out, v.data);
    else if (!v.name.empty())
      out += valueLine(v) + std::string(kEol);
  }
  out += kEol;
  for (const std::string& line : key.afterSection) appendLine(out, line);
}

// A hive file is read only up to this size; a larger one is refused as damaged, and so a write
// that would make one is refused too.
constexpr size_t kMaxHiveBytes = platform::kDefaultReadLimit;

// The hive as REGEDIT4 text; nothing when the text would be larger than kMaxHiveBytes.
std::optional<std::string> serializeHive(Hive hive, const Key& root) {
  std::string path(hive == Hive::User ? kUserRootName : kMachineRootName);
  std::string out = "REGEDIT4";
  out += kEol;
  out += kEol;
  if (!root.values.empty()) {  // the root's section holds its values only
    Key valuesOnly;
    valuesOnly.values = root.values;
    writeSection(out, path, valuesOnly);
  }
  for (const std::string& line : root.afterSection) appendLine(out, line);
  // The keys in sorted order, depth first, without recursion: one iterator per level, and the
  // path of the current key kept in one string.
  struct Level {
    std::map<std::string, std::unique_ptr<Key>>::const_iterator next, end;
    size_t pathLength;
  };
  std::vector<Level> stack{{root.children.begin(), root.children.end(), path.size()}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.end) {
      stack.pop_back();
      continue;
    }
    const Key& key = *level.next->second;
    ++level.next;
    path.resize(level.pathLength);
    path += '\\';
    path += key.name;
    writeSection(out, path, key);
    if (out.size() > kMaxHiveBytes) return std::nullopt;
    stack.push_back({key.children.begin(), key.children.end(), path.size()});
  }
  if (out.size() > kMaxHiveBytes) return std::nullopt;
  return out;
}

// ---- Hive files --------------------------------------------------------------------------

fs::path hivePath(Hive hive) { return prefix() / (hive == Hive::User ? "user.reg" : "system.reg"); }

LONG statusOfErrno(int e) {
  return (e == EACCES || e == EPERM || e == EROFS) ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

// Reads a hive file: only a regular file (opened without blocking, so a FIFO put in its place
// never hangs a registry call) of at most kMaxHiveBytes. No file is an empty hive; anything
// else that cannot be read is a damaged hive, which no write replaces.
LONG loadHive(Hive hive, Key& root) {
  ReadResult file = readHostFile(hivePath(hive), ReadLimits{kMaxHiveBytes, true});
  switch (file.status) {
    case ReadStatus::kOk: break;
    case ReadStatus::kMissing: return ERROR_SUCCESS;
    case ReadStatus::kAccessDenied: return ERROR_ACCESS_DENIED;
    default: return ERROR_BADDB;
  }
  return parseHive(file.bytes, hive, root) ? ERROR_SUCCESS : ERROR_BADDB;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes the hive whole to a temporary file beside it and renames that over it, so a reader
// sees the old or the new hive, never a part.
LONG saveHive(Hive hive, const Key& root) {
  fs::path path = hivePath(hive);
  std::optional<std::string> text = serializeHive(hive, root);
  if (!text) return ERROR_WRITE_FAULT;  // it could not be read back
  mode_t mode = hive == Hive::User ? 0600 : 0644;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

  std::string tmp = path.string() + ".XXXXXX";
  Fd fd(::mkostemp(tmp.data(), O_CLOEXEC));
  if (fd.get() < 0) return statusOfErrno(errno);
  bool ok = writeAll(fd.get(), *text) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
  int err = errno;
  if (::close(fd.release()) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return statusOfErrno(err);
  }
  return ERROR_SUCCESS;
}

// Takes an exclusive flock on "<hive>.lock", held until `lock` closes.
LONG lockHive(Hive hive, Fd& lock) {
  fs::path path = hivePath(hive);
  createHostFolders(path.parent_path());
  int fd = ::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                  hive == Hive::User ? 0600 : 0644);
  if (fd < 0) return statusOfErrno(errno);
  lock.reset(fd);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}

std::atomic<bool> g_machineReadOnly{false};

bool machineReadOnly() {
  if (g_machineReadOnly.load()) return true;
  const char* env = std::getenv("KEL_HKLM_READONLY");
  return env && std::string_view(env) == "1";
}

// A change to one hive: sets `changed` when it altered the hive.
using Change = std::function<LONG(Key& root, bool& changed)>;

// Applies a change under the hive's lock to the hive as it is now on disk, and writes it back
// when it changed, so changes of concurrent processes are never lost. A change to a read-only
// HKEY_LOCAL_MACHINE is refused.
LONG modifyHive(Hive hive, const Change& change) {
  if (hive == Hive::Machine && machineReadOnly()) {
    Key root;
    if (LONG st = loadHive(hive, root)) return st;
    bool changed = false;
    LONG r = change(root, changed);
    return changed ? ERROR_ACCESS_DENIED : r;
  }
  Fd lock;
  if (LONG st = lockHive(hive, lock)) return st;
  Key root;
  if (LONG st = loadHive(hive, root)) return st;
  bool changed = false;
  LONG r = change(root, changed);
  if (r == ERROR_SUCCESS && changed) r = saveHive(hive, root);
  return r;
}

// ---- Handles -----------------------------------------------------------------------------

struct Target {
  Hive hive;
  KeyPath path;
  REGSAM sam;
  bool predefined;  // a root: always there, even before anything is stored below it
};

std::mutex g_handlesMutex;
std::unordered_map<uintptr_t, Target> g_handles;
uintptr_t g_nextHandle = 0x1000;

HKEY newHandle(Target t) {
  std::lock_guard lock(g_handlesMutex);
  uintptr_t id = g_nextHandle;
  g_nextHandle += 4;
  g_handles.emplace(id, std::move(t));
  return reinterpret_cast<HKEY>(id);
}

std::optional<Target> resolve(HKEY key) {
  if (key == HKEY_CURRENT_USER) return Target{Hive::User, {}, KEY_ALL_ACCESS, true};
  if (key == HKEY_LOCAL_MACHINE) return Target{Hive::Machine, {}, KEY_ALL_ACCESS, true};
  if (key == HKEY_CLASSES_ROOT)
    return Target{Hive::Machine, {"Software", "Classes"}, KEY_ALL_ACCESS, true};
  std::lock_guard lock(g_handlesMutex);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == g_handles.end()) return std::nullopt;
  return it->second;
}

bool isPredefinedHandle(HKEY key) {
  return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT;
}

// The key a target names, for reading; a predefined root that holds nothing yet reads as an
// empty key. Nothing when the key was deleted.
Key* keyForRead(Key& root, const Target& t, Key& emptyKey) {
  if (Key* k = findKey(root, t.path)) return k;
  return t.predefined ? &emptyKey : nullptr;
}

// The key a target names, for writing: a predefined root is created when missing.
Key* keyForWrite(Key& root, const Target& t, bool& changed) {
  if (Key* k = findKey(root, t.path)) return k;
  return t.predefined ? &createKey(root, t.path, changed) : nullptr;
}

// The key `comps` below `base`, with the stored names appended to `names`.
Key* descend(Key* base, const KeyPath& comps, KeyPath& names) {
  Key* k = base;
  for (const std::string& c : comps) {
    k = k->child(c);
    if (!k) return nullptr;
    names.push_back(k->name);
  }
  return k;
}

std::optional<Value> readValue(HKEY root, std::string_view path, std::string_view name) {
  auto t = resolve(root);
  auto comps = parseSubKey(std::string(path).c_str());
  if (!t || !comps) return std::nullopt;
  Key hiveRoot, empty;
  if (loadHive(t->hive, hiveRoot)) return std::nullopt;
  Key* base = keyForRead(hiveRoot, *t, empty);
  KeyPath names;
  Key* k = base ? descend(base, *comps, names) : nullptr;
  if (!k) return std::nullopt;
  Value* v = k->findValue(utf8ToAnsi(name));
  if (!v) return std::nullopt;
  return *v;
}

// The key at `path` below `root`, loaded into `hiveRoot`.
Key* loadKey(HKEY root, std::string_view path, Key& hiveRoot, Key& empty) {
  auto t = resolve(root);
  auto comps = parseSubKey(std::string(path).c_str());
  if (!t || !comps) return nullptr;
  if (loadHive(t->hive, hiveRoot)) return nullptr;
  Key* base = keyForRead(hiveRoot, *t, empty);
  KeyPath names;
  return base ? descend(base, *comps, names) : nullptr;
}

constexpr std::string_view kVbSettingsKey = "Software\\VB and VBA Program Settings\\";

}  // namespace

std::string systemErrorText(LONG code) {
  switch (code) {
    case 0: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 13: return "The data is invalid.";
    case ERROR_WRITE_FAULT: return "The system cannot write to the specified device.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_BAD_PATHNAME: return "The specified path is invalid.";
    case ERROR_MORE_DATA: return "More data is available.";
    case 259: return "No more data is available.";
    case ERROR_BADDB: return "The configuration registry database is corrupt.";
    case ERROR_KEY_DELETED:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case 122: return "The data area passed to a system call is too small.";
    case ERROR_PROC_NOT_FOUND: return "The specified procedure could not be found.";
    case 1812: return "The specified image file did not contain a resource section.";
    case 1813: return "The specified resource type cannot be found in the image file.";
    default: return {};
  }
}

void setMachineHiveReadOnly(bool readOnly) { g_machineReadOnly.store(readOnly); }

}  // namespace platform

using platform::Hive;
using platform::Key;
using platform::KeyPath;
using platform::Target;

LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD, REGSAM sam, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto t = platform::resolve(parent);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps) return ERROR_BAD_PATHNAME;
  Key root, empty;
  if (LONG st = platform::loadHive(t->hive, root)) return st;
  Key* base = platform::keyForRead(root, *t, empty);
  if (!base) return ERROR_KEY_DELETED;
  Target out{t->hive, t->path, sam, t->predefined && comps->empty()};
  if (!platform::descend(base, *comps, out.path)) return ERROR_FILE_NOT_FOUND;
  *result = platform::newHandle(std::move(out));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY parent, const char* subKey, DWORD, char*, DWORD, REGSAM sam, void*,
                     HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto t = platform::resolve(parent);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps) return ERROR_BAD_PATHNAME;
  for (const std::string& c : *comps)
    if (platform::hasControlChar(c)) return ERROR_INVALID_PARAMETER;
  if (!comps->empty() && !(t->sam & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
  // Deeper keys would make the hive one that is refused as damaged.
  if (t->path.size() + comps->size() > platform::kMaxKeyDepth) return ERROR_INVALID_PARAMETER;

  Target out{t->hive, t->path, sam, t->predefined && comps->empty()};
  DWORD disp = REG_OPENED_EXISTING_KEY;
  // An existing key is opened without taking the lock.
  {
    Key root, empty;
    if (LONG st = platform::loadHive(t->hive, root)) return st;
    Key* base = platform::keyForRead(root, *t, empty);
    if (!base) return ERROR_KEY_DELETED;
    KeyPath names = t->path;
    if (platform::descend(base, *comps, names)) {
      out.path = std::move(names);
      *result = platform::newHandle(std::move(out));
      if (disposition) *disposition = disp;
      return ERROR_SUCCESS;
    }
  }
  LONG st = platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key* k = platform::keyForWrite(root, *t, changed);
    if (!k) return ERROR_KEY_DELETED;
    out.path = t->path;
    for (const std::string& c : *comps) {
      bool created = false;
      k = &k->childOrCreate(c, created);
      if (created) {
        changed = true;
        disp = REG_CREATED_NEW_KEY;
      }
      out.path.push_back(k->name);
    }
    return ERROR_SUCCESS;
  });
  if (st != ERROR_SUCCESS) return st;
  *result = platform::newHandle(std::move(out));
  if (disposition) *disposition = disp;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (platform::isPredefinedHandle(key)) return ERROR_SUCCESS;
  std::lock_guard lock(platform::g_handlesMutex);
  return platform::g_handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS
                                                                     : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, uint8_t* data, DWORD* size) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Key root, empty;
  if (LONG st = platform::loadHive(t->hive, root)) return st;
  Key* k = platform::keyForRead(root, *t, empty);
  if (!k) return ERROR_KEY_DELETED;
  platform::Value* v = k->findValue(platform::utf8ToAnsi(name ? name : ""));
  if (!v) return ERROR_FILE_NOT_FOUND;
  std::string bytes = platform::isStringType(v->type) ? platform::ansiToUtf8(v->data) : v->data;
  auto needed = static_cast<DWORD>(bytes.size());
  if (type) *type = v->type;
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const uint8_t* data,
                    DWORD size) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (!(t->sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string valueName = platform::utf8ToAnsi(name ? name : "");
  if (platform::hasControlChar(valueName)) return ERROR_INVALID_PARAMETER;
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  std::string raw;
  if (type == REG_SZ) {
    std::string_view text =
        data ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
    text = text.substr(0, text.find('\0'));
    raw = platform::utf8ToAnsi(text) + '\0';
  } else if (type == REG_DWORD) {
    if (size != 4) return ERROR_INVALID_PARAMETER;
    raw.assign(reinterpret_cast<const char*>(data), 4);
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key* k = platform::keyForWrite(root, *t, changed);
    if (!k) return ERROR_KEY_DELETED;
    k->setValue(valueName, type, raw);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY key, const char* name) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  if (!(t->sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string valueName = platform::utf8ToAnsi(name ? name : "");
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key empty;
    Key* k = platform::keyForRead(root, *t, empty);
    if (!k) return ERROR_KEY_DELETED;
    if (!k->deleteValue(valueName)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

namespace {

// Removes the key at `path` (below the hive root); `leafOnly` refuses a key with sub-keys.
LONG removeKey(Key& root, const KeyPath& path, bool leafOnly, bool& changed) {
  if (path.empty()) return ERROR_ACCESS_DENIED;
  KeyPath parentPath(path.begin(), path.end() - 1);
  Key* parent = platform::findKey(root, parentPath);
  Key* target = parent ? parent->child(path.back()) : nullptr;
  if (!target) return ERROR_FILE_NOT_FOUND;
  if (leafOnly && !target->children.empty()) return ERROR_ACCESS_DENIED;
  parent->removeChild(path.back());
  changed = true;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps) return ERROR_BAD_PATHNAME;
  if (comps->empty() && t->predefined) return ERROR_ACCESS_DENIED;
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    if (!platform::findKey(root, t->path))
      return t->predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    KeyPath path = t->path;
    path.insert(path.end(), comps->begin(), comps->end());
    return removeKey(root, path, true, changed);
  });
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) {
  auto t = platform::resolve(key);
  if (!t) return ERROR_INVALID_HANDLE;
  auto comps = platform::parseSubKey(subKey);
  if (!comps) return ERROR_BAD_PATHNAME;
  return platform::modifyHive(t->hive, [&](Key& root, bool& changed) -> LONG {
    Key* k = platform::findKey(root, t->path);
    if (!k) {
      if (!t->predefined) return ERROR_KEY_DELETED;
      return comps->empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }
    if (comps->empty()) {
      if (!k->values.empty() || !k->children.empty()) changed = true;
      k->clear();
      return ERROR_SUCCESS;
    }
    KeyPath path = t->path;
    path.insert(path.end(), comps->begin(), comps->end());
    return removeKey(root, path, false, changed);
  });
}

namespace platform {

bool regKeyExists(HKEY root, std::string_view path) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(root, std::string(path).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return false;
  RegCloseKey(h);
  return true;
}

std::optional<std::string> regReadString(HKEY root, std::string_view path, std::string_view name) {
  auto v = readValue(root, path, name);
  if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return std::nullopt;
  std::string_view text = v->data;
  return ansiToUtf8(text.substr(0, text.find('\0')));
}

std::optional<uint32_t> regReadDword(HKEY root, std::string_view path, std::string_view name) {
  auto v = readValue(root, path, name);
  if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
  uint32_t n = 0;
  for (int b = 3; b >= 0; --b)
    n = (n << 8) | static_cast<unsigned char>(v->data[static_cast<size_t>(b)]);
  return n;
}

namespace {
LONG writeValue(HKEY root, std::string_view path, std::string_view name, DWORD type,
                const uint8_t* data, DWORD size) {
  HKEY h = nullptr;
  LONG st = RegCreateKeyExA(root, std::string(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &h, nullptr);
  if (st != ERROR_SUCCESS) return st;
  st = RegSetValueExA(h, std::string(name).c_str(), 0, type, data, size);
  RegCloseKey(h);
  return st;
}
}  // namespace

LONG regWriteString(HKEY root, std::string_view path, std::string_view name,
                    std::string_view value) {
  std::string text(value);
  return writeValue(root, path, name, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                    static_cast<DWORD>(text.size() + 1));
}

LONG regWriteDword(HKEY root, std::string_view path, std::string_view name, uint32_t value) {
  uint8_t data[4];
  for (int b = 0; b < 4; ++b) data[b] = static_cast<uint8_t>(value >> (8 * b));
  return writeValue(root, path, name, REG_DWORD, data, 4);
}

std::vector<std::string> regSubKeys(HKEY root, std::string_view path) {
  Key hiveRoot, empty;
  std::vector<std::string> out;
  if (Key* k = loadKey(root, path, hiveRoot, empty))
    for (const auto& [folded, child] : k->children) out.push_back(ansiToUtf8(child->name));
  return out;
}

std::vector<std::string> regValueNames(HKEY root, std::string_view path) {
  Key hiveRoot, empty;
  std::vector<std::string> out;
  if (Key* k = loadKey(root, path, hiveRoot, empty))
    for (const Value& v : k->values) out.push_back(ansiToUtf8(v.name));
  return out;
}

std::optional<FileStamp> regHiveStamp(HKEY root) {
  auto t = resolve(root);
  if (!t) return std::nullopt;
  return fileStamp(hivePath(t->hive));
}

std::string regExportHive(HKEY root) {
  auto t = resolve(root);
  if (!t) return {};
  Key hiveRoot;
  if (loadHive(t->hive, hiveRoot)) return {};
  std::optional<std::string> text = serializeHive(t->hive, hiveRoot);
  return text ? ansiToUtf8(*text) : std::string();
}

std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
  if (app.empty() || section.empty() || key.empty()) return std::string(defaultValue);
  std::string path = std::string(kVbSettingsKey) + std::string(app) + "\\" + std::string(section);
  return regReadString(HKEY_CURRENT_USER, path, key).value_or(std::string(defaultValue));
}

void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                 std::string_view value) {
  if (app.empty() || section.empty() || key.empty()) throw Error::runtime(5);
  std::string path = std::string(kVbSettingsKey) + std::string(app) + "\\" + std::string(section);
  if (regWriteString(HKEY_CURRENT_USER, path, key, value) != ERROR_SUCCESS) throw Error::runtime(5);
}

}  // namespace platform
