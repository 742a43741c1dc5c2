#include "platform/hive_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/text.h"

namespace platform::hive {
namespace {

constexpr std::string_view kUserRootName = "HKEY_CURRENT_USER";
constexpr std::string_view kMachineRootName = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kEol = "\r\n";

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
  s = trimmed(s, Blanks::kSpacesAndTabs);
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
  s = trimmed(s, Blanks::kSpacesAndTabs);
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

}  // namespace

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
  while (i < lines.size() && trimmed(lines[i].text, Blanks::kSpacesAndTabs).empty()) ++i;
  if (i == lines.size()) return true;  // an empty file is an empty hive
  if (toUpper(trimmed(lines[i].text, Blanks::kSpacesAndTabs)) != "REGEDIT4") return false;
  ++i;

  std::vector<Key*> chain{&root};  // the keys along the last section's path, the root first
  KeyPath chainPath;               // that path
  Key* current = nullptr;          // the section being read
  Key* lastSection = &root;        // lines outside any section we read follow this one's
  auto keepOutside = [&](std::string_view bytes) { lastSection->afterSection.emplace_back(bytes); };
  for (; i < lines.size(); ++i) {
    std::string_view line = trimmed(lines[i].text, Blanks::kSpacesAndTabs);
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
    std::string_view rest = trimmed(line.substr(pos), Blanks::kSpacesAndTabs);
    if (rest.empty() || rest[0] != '=') {
      keepRaw();
      continue;
    }
    rest = trimmed(rest.substr(1), Blanks::kSpacesAndTabs);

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
        std::string_view next = trimmed(lines[j].text, Blanks::kSpacesAndTabs);
        return !next.empty() && next[0] != ';' && next[0] != '"' && next[0] != '@' &&
               next[0] != '[';
      };
      std::string all(rest);
      while (!all.empty() && all.back() == '\\' && i + 1 < lines.size() && continues(i + 1)) {
        all.pop_back();
        all += trimmed(lines[++i].text, Blanks::kSpacesAndTabs);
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

}  // namespace platform::hive
