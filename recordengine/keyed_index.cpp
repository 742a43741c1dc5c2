#include "recordengine/keyed_index.h"

#include <algorithm>
#include <cstring>

#include "platform/ui_services.h"
#include "recordengine/engine_error.h"
#include "recordengine/engine_module.h"
#include "recordengine/field_codec.h"

namespace recordengine {

namespace {

// Cursor layout (0-based offsets): header copy 0-15, entry number 16, depth 17, path 18-31
// (level k at 16 + 2k), node 32-543. Bytes 12-15 of the header copy (the duplicate-key flag and
// the spare, which no routine reads from a cursor) hold the walk's leaf steps since its KFind or
// KLast: +1 for each leaf KNext enters, -1 for each KPrev enters.
constexpr size_t kStepsByte = 12;
constexpr size_t kEntryByte = 16;
constexpr size_t kDepthByte = 17;
constexpr size_t kNode = 32;

uint32_t u16(const char* p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) << 8 | static_cast<uint8_t>(p[1]);
}
int32_t s32(const char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(p[0])) << 24 |
                              static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 8 |
                              static_cast<uint8_t>(p[3]));
}
void put16(char* p, uint32_t v) {
  p[0] = static_cast<char>((v >> 8) & 0xFF);
  p[1] = static_cast<char>(v & 0xFF);
}
void put32(char* p, int32_t v) {
  put16(p, static_cast<uint32_t>(v) >> 16);
  put16(p + 2, static_cast<uint32_t>(v) & 0xFFFF);
}

// One index being read: the logical file and its entry size.
struct Index {
  std::shared_ptr<cLogicalFile> lf;
  const char* source;
  uint32_t entrySize = 0;

  [[noreturn]] void damaged(std::string_view what) const {
    raiseDamaged(source, what, lf->FileName);
  }

  void readBlock(int64_t block, char* out) const {
    if (!lf->OpenFile) raiseRuntime(91, source);
    ReadAt(*lf->OpenFile, out, kBlockSize, lf->BlockOffset(block), source);
  }

  // A block number read from the index: 1 to LastRecord (and a 16-bit path entry).
  bool validBlock(int64_t b) const { return b >= 1 && b <= lf->LastRecord && b <= 65535; }

  // The most leaves a chain can pass through: the index's blocks after block 0, as far as the
  // container holds them.
  int64_t maxHops() const {
    if (!lf->OpenFile) raiseRuntime(91, source);
    const int64_t held = FileSize(*lf->OpenFile, source) / 512 - lf->Position - 1;
    return std::max<int64_t>(0, std::min<int64_t>({lf->LastRecord, held, 65535}));
  }

  void setEntrySize(uint32_t e) {
    if (e < 5 || e > 508) damaged("entry size" + StrForm(e));
    entrySize = e;
  }
  uint32_t keyLength() const { return entrySize - 4; }
  uint32_t maxEntries() const { return std::min<uint32_t>(kMaxEntries, 508 / entrySize); }

  // The entry count of a node, checked against the entry size.
  uint32_t count(const char* node) const {
    uint32_t n = u16(node);
    if (n > maxEntries()) damaged("entry count" + StrForm(n));
    return n;
  }
  const char* entry(const char* node, uint32_t i) const { return node + 4 + (i - 1) * entrySize; }
  std::string_view entryKey(const char* node, uint32_t i) const {
    return {entry(node, i), keyLength()};
  }
  int32_t pointer(const char* node, uint32_t i) const {
    int32_t p = s32(entry(node, i) + keyLength());
    return p == -1 ? 0 : p;
  }
};

Index openIndex(const LogicalFileArg& file, const char* source) {
  Index ix{ResolveLogicalFile(file), source};
  if (!ix.lf) raise(-10, source, "LogicalFile parameter is undefined");
  return ix;
}

void outOfRange(const Index& ix) {
  platform::ui().messageBox("Index is returning information out of Range.  File: " +
                                ix.lf->FileName + " LastRec: " + StrForm(ix.lf->LastRecord),
                            "", platform::kMbOk | platform::kMbIconError);
}

void prepareCursor(std::string& buff) {
  if (buff.size() < kCursorSize) buff.resize(kCursorSize, '\0');
}

// A walk moves one leaf forward (+1) or back (-1). A sound index has no more leaves than blocks,
// so a walk that has gone further is on a chain that loops.
// The cursor's leaf steps after one more step; the cursor is not changed.
int32_t stepLeaf(const Index& ix, const std::string& buff, int direction) {
  const int64_t steps = s32(buff.data() + kStepsByte) + static_cast<int64_t>(direction);
  const int64_t most = ix.maxHops();
  if (steps > most || -steps > most) ix.damaged("leaf chain longer than the index");
  return static_cast<int32_t>(steps);
}

void setPath(std::string& buff, int level, uint32_t block) {
  put16(buff.data() + 16 + 2 * level, block);
}
uint32_t pathAt(const std::string& buff, int level) { return u16(buff.data() + 16 + 2 * level); }

// The KFind search; false when it stopped early (Rec 0, cursor bytes 17 and 18 unchanged).
bool find(Index& ix, std::string& buff, std::string& key, int32_t& rec) {
  char header[kBlockSize];
  ix.readBlock(0, header);
  ix.setEntrySize(u16(header));
  const uint32_t root = u16(header + 8);
  key.resize(ix.keyLength(), '\0');
  prepareCursor(buff);
  std::memcpy(buff.data(), header, kBlockSize);
  int64_t next = root;
  int level = 0;
  char* node = buff.data() + kNode;
  uint32_t i = 0;
  for (;;) {
    if (!ix.validBlock(next)) {
      outOfRange(ix);
      rec = 0;
      return false;
    }
    if (++level > kMaxLevels) ix.damaged("more than seven levels");
    ix.readBlock(next, node);
    setPath(buff, level, static_cast<uint32_t>(next));
    // Scan this level's node and, past its last entry, the nodes along its links.
    for (int32_t hops = 0;; ++hops) {
      const uint32_t n = ix.count(node);
      for (i = 1; i <= n; ++i)
        if (KeyCompare(key, ix.entryKey(node, i)) <= 0) break;
      if (i <= n) break;
      const uint32_t link = u16(node + 2);
      if (link == kLastLeafLink) {
        rec = 0;
        return false;
      }
      if (link == 0) ix.damaged("inner node without the high key");
      if (!ix.validBlock(link) || hops >= ix.maxHops()) ix.damaged("leaf link" + StrForm(link));
      ix.readBlock(link, node);
      setPath(buff, level, link);
    }
    next = ix.pointer(node, i);
    if (u16(node + 2) != 0) break;  // a leaf
  }
  // A leaf points at a record number; -1 (the high key's) reads as 0.
  if (next < 0) ix.damaged("record number" + StrForm(next));
  rec = static_cast<int32_t>(next);
  std::string_view found = ix.entryKey(node, i);
  if (KeyCompare(found, key) > 0) {
    rec = -rec;
    key.assign(found);
  }
  buff[kEntryByte] = static_cast<char>(i);
  buff[kDepthByte] = static_cast<char>(level);
  put32(buff.data() + kStepsByte, 0);
  return true;
}

// The entry size from the cursor's header copy, and the cursor's own numbers checked.
bool readCursor(Index& ix, const std::string& buff, uint32_t& current, int& depth) {
  if (buff.size() < kCursorSize) return false;
  uint32_t e = u16(buff.data());
  if (e < 5 || e > 508) return false;
  ix.entrySize = e;
  current = static_cast<uint8_t>(buff[kEntryByte]);
  depth = static_cast<uint8_t>(buff[kDepthByte]);
  if (depth < 1 || depth > kMaxLevels) return false;
  if (u16(buff.data() + kNode) > ix.maxEntries()) return false;
  return true;
}

}  // namespace

int KeyCompare(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i])
      return static_cast<int>(static_cast<uint8_t>(a[i])) - static_cast<uint8_t>(b[i]);
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

void InitFile(const LogicalFileArg& file, int32_t keyLength, int16_t duplicateKeys,
              int32_t blockingFactor, int16_t& orb) {
  auto lf = ResolveLogicalFile(file);
  if (!lf) raise(-10, "iLwriteFile", "LogicalFile parameter is undefined");
  if (!Module().remoteSwitch) orb = 0;
  if (lf->FileType == "I") {
    if (keyLength < 1 || keyLength > 504) raiseRuntime(5, "InitFile");
    if (!lf->OpenFile) raise(-10, "iwriteFile", "OpenFile parameter is undefined");
    const int32_t e = keyLength + 4;
    const int32_t perNode = 508 / e;
    std::string header(kBlockSize, '\0');
    Pack("C", header, e, 1);
    Pack("C", header, perNode, 3);
    Pack("C", header, lf->LastRecord, 5);
    Pack("C", header, 2, 7);
    Pack("C", header, 1, 9);
    Pack("C", header, (blockingFactor / 100) * perNode, 11);
    Pack("C", header, duplicateKeys, 13);
    std::string root(kBlockSize, '\xFF');
    Pack("C", root, 1, 1);
    RangeLock lock(*lf->OpenFile, lf->BlockOffset(0), 2 * kBlockSize, "InitFile");
    WriteAt(*lf->OpenFile, header, lf->BlockOffset(0), "InitFile");
    WriteAt(*lf->OpenFile, root, lf->BlockOffset(1), "InitFile");
  } else if (lf->FileType == "L") {
    if (!lf->OpenFile) raise(-10, "iwriteFile", "OpenFile parameter is undefined");
    if (lf->RecordLength < 0) raiseDamaged("InitFile", "negative record length", lf->FileName);
    std::string header(kBlockSize, '\0');
    Pack("J", header, -2, 1);
    Pack("L", header, -1, 3);
    const int64_t end =
        std::max<int64_t>(lf->RecordOffset(static_cast<int64_t>(lf->LastRecord) + 1),
                          lf->StartOffset() + static_cast<int64_t>(kBlockSize));
    RangeLock lock(*lf->OpenFile, lf->StartOffset(), end - lf->StartOffset(), "InitFile");
    WriteAt(*lf->OpenFile, header, lf->StartOffset(), "InitFile");
    const std::string empty(static_cast<size_t>(lf->RecordLength), '\0');
    for (int32_t r = 1; r <= lf->LastRecord && r > 0; ++r)
      WriteAt(*lf->OpenFile, empty, lf->RecordOffset(r), "InitFile");
  }
}

void KFind(const LogicalFileArg& file, std::string& buff, std::string& key, int32_t& rec,
           int16_t& orb) {
  Index ix = openIndex(file, "KFind");
  if (!Module().remoteSwitch) orb = 0;
  ReadScope scope;
  find(ix, buff, key, rec);
}

void KNext(const LogicalFileArg& file, std::string& buff, std::string& key, int32_t& rec,
           int16_t& orb) {
  Index ix = openIndex(file, "KNext");
  if (!Module().remoteSwitch) orb = 0;
  ReadScope scope;
  uint32_t current = 0;
  int depth = 0;
  if (!readCursor(ix, buff, current, depth)) {
    rec = 0;
    return;
  }
  char* node = buff.data() + kNode;
  if (current >= ix.count(node)) {
    const uint32_t link = u16(node + 2);
    if (link == kLastLeafLink || link == 0) {
      rec = 0;
      return;
    }
    if (!ix.validBlock(link)) ix.damaged("leaf link" + StrForm(link));
    const int32_t steps = stepLeaf(ix, buff, +1);
    char next[kBlockSize];
    ix.readBlock(link, next);
    if (u16(next) < 1) ix.damaged("empty leaf");
    std::memcpy(node, next, kBlockSize);
    setPath(buff, depth, link);
    put32(buff.data() + kStepsByte, steps);
    current = 0;
  }
  ++current;
  if (current > ix.count(node)) ix.damaged("entry past the node's end");
  key.assign(ix.entryKey(node, current));
  rec = ix.pointer(node, current);
  buff[kEntryByte] = static_cast<char>(current);
}

namespace {

// Rebuilds the cursor's path above its depth by searching down from the root for the last key of
// the current leaf. KNext follows leaf links without touching the upper levels, so after a walk
// into a leaf with another parent the stored path no longer leads to it. False when the search
// does not arrive at the current leaf.
bool rebuildPath(Index& ix, std::string& buff, int depth) {
  const char* leaf = buff.data() + kNode;
  const uint32_t n = ix.count(leaf);
  if (n < 1) return false;
  const std::string target(ix.entryKey(leaf, n));
  const uint32_t leafBlock = pathAt(buff, depth);
  int64_t next = u16(buff.data() + 8);  // root, from the header copy
  char node[kBlockSize];
  for (int level = 1; level < depth; ++level) {
    if (!ix.validBlock(next)) return false;
    ix.readBlock(next, node);
    const uint32_t count = ix.count(node);
    uint32_t i = 1;
    while (i <= count && KeyCompare(target, ix.entryKey(node, i)) > 0) ++i;
    if (i > count) return false;
    setPath(buff, level, static_cast<uint32_t>(next));
    next = ix.pointer(node, i);
  }
  return next == leafBlock;
}

}  // namespace

void KPrev(const LogicalFileArg& file, std::string& buff, std::string& key, int32_t& rec,
           int16_t& orb) {
  Index ix = openIndex(file, "KPrev");
  if (!Module().remoteSwitch) orb = 0;
  ReadScope scope;
  uint32_t current = 0;
  int depth = 0;
  if (!readCursor(ix, buff, current, depth) || current < 1 ||
      current > ix.count(buff.data() + kNode)) {
    rec = 0;
    return;
  }
  // Going back from a leaf's first key enters another leaf.
  const int32_t steps = current == 1 ? stepLeaf(ix, buff, -1) : 0;
  std::string saved = buff;
  const uint32_t start = current;
  bool rebuilt = false;
  char* node = buff.data() + kNode;
  int level = depth;
  while (current == 1) {
    if (--level <= 0) {
      buff = saved;
      rec = 0;
      return;
    }
    // The parent's entry for the current node: the node's last entry (its high key) pointing at it.
    const uint32_t n = ix.count(node);
    if (n < 1) ix.damaged("empty node");
    std::string parentEntry(ix.entry(node, n), ix.entrySize);
    const uint32_t child = pathAt(buff, level + 1);
    for (int b = 0; b < 4; ++b)
      parentEntry[ix.keyLength() + static_cast<size_t>(b)] =
          static_cast<char>((child >> (8 * (3 - b))) & 0xFF);
    const uint32_t parent = pathAt(buff, level);
    uint32_t i = 0;
    if (ix.validBlock(parent)) {
      ix.readBlock(parent, node);
      i = ix.count(node);
      while (i >= 1 && std::memcmp(ix.entry(node, i), parentEntry.data(), ix.entrySize) != 0) --i;
    }
    if (i < 1) {
      buff = saved;
      if (rebuilt || !rebuildPath(ix, buff, depth)) {
        buff = saved;
        raiseRuntime(5, "KPrev");
      }
      rebuilt = true;
      saved = buff;
      node = buff.data() + kNode;
      level = depth;
      current = start;
      continue;
    }
    current = i;
  }
  if (level < depth) put32(buff.data() + kStepsByte, steps);
  while (level < depth) {
    const int32_t child = ix.pointer(node, current - 1);
    if (!ix.validBlock(child)) ix.damaged("child block" + StrForm(child));
    ix.readBlock(child, node);
    ++level;
    setPath(buff, level, static_cast<uint32_t>(child));
    current = ix.count(node) + 1;
    if (current < 2) ix.damaged("empty node");
  }
  --current;
  key.assign(ix.entryKey(node, current));
  rec = ix.pointer(node, current);
  buff[kEntryByte] = static_cast<char>(current);
}

void KLast(const LogicalFileArg& file, std::string& buff, std::string& key, int32_t& rec,
           int16_t& orb) {
  Index ix = openIndex(file, "KLast");
  if (!Module().remoteSwitch) orb = 0;
  ReadScope scope;
  char header[kBlockSize];
  ix.readBlock(0, header);
  ix.setEntrySize(u16(header));
  prepareCursor(buff);
  std::memcpy(buff.data(), header, kBlockSize);
  int64_t next = u16(header + 8);
  int level = 0;
  char* node = buff.data() + kNode;
  // Down the last entries from the root to the last leaf (at least one level, whatever the
  // header's unused bytes hold).
  do {
    if (!ix.validBlock(next)) {
      outOfRange(ix);
      rec = 0;
      return;
    }
    if (++level > kMaxLevels) ix.damaged("more than seven levels");
    ix.readBlock(next, node);
    setPath(buff, level, static_cast<uint32_t>(next));
    const uint32_t n = ix.count(node);
    if (n < 1) ix.damaged("empty node");
    next = ix.pointer(node, n);
  } while (u16(node + 2) == 0);
  put32(buff.data() + kStepsByte, 0);
  const uint32_t n = ix.count(node);
  if (n < 2) {
    // Only the high key: an index without keys. The cursor stands on the high key.
    buff[kEntryByte] = static_cast<char>(n);
    buff[kDepthByte] = static_cast<char>(level);
    rec = 0;
    return;
  }
  key.assign(ix.entryKey(node, n - 1));
  rec = ix.pointer(node, n - 1);
  buff[kEntryByte] = static_cast<char>(n - 1);
  buff[kDepthByte] = static_cast<char>(level);
}

int32_t KLength(const LogicalFileArg& file, int16_t& orb) {
  Index ix = openIndex(file, "KLength");
  if (!Module().remoteSwitch) orb = 0;
  ReadScope scope;
  char header[kBlockSize];
  ix.readBlock(0, header);
  ix.setEntrySize(u16(header));
  return static_cast<int32_t>(ix.keyLength());
}

int32_t KCount(const LogicalFileArg& file, int16_t& orb) {
  Index ix = openIndex(file, "KCount");
  if (!Module().remoteSwitch) orb = 0;
  ReadScope scope;
  std::string buff(kCursorSize, '\0');
  std::string key;
  int32_t rec = 0;
  if (!find(ix, buff, key, rec)) return 0;
  const char* node = buff.data() + kNode;
  int64_t sum = ix.count(node);
  char block[kBlockSize];
  std::memcpy(block, node, kBlockSize);
  const int64_t maxHops = ix.maxHops();
  for (int64_t hops = 0;; ++hops) {
    const uint32_t link = u16(block + 2);
    if (link == kLastLeafLink) break;
    if (!ix.validBlock(link) || hops >= maxHops) ix.damaged("leaf link" + StrForm(link));
    ix.readBlock(link, block);
    sum += ix.count(block);
  }
  return static_cast<int32_t>(std::max<int64_t>(0, sum - 1));
}

}  // namespace recordengine
