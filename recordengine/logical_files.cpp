/*
 * Turns a logical name into a numbered-record region of a container file, then reads, writes and
 * deletes records there. LogicalOpen tries the table of opened files first, then goes through the
 * link table to a resolution file, takes the name's directory entry, checks it against the
 * container and registers the result. Both tables hang off Module(): without links no new name can
 * be resolved, and without logicalFiles LogicalOpen gives nothing. Reads, writes and deletes
 * settle their file argument through ResolveLogicalFile and check the record number before
 * computing an offset.
 */
#include "recordengine/logical_files.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "recordengine/engine_error.h"
#include "recordengine/engine_module.h"
#include "recordengine/field_codec.h"

namespace recordengine {

namespace {

// Caps what is loaded into memory; a larger file is reported as damaged, not parsed in part.
constexpr size_t kLinksFileLimit = 16 * 1024 * 1024;
constexpr size_t kResolutionFileLimit = 16 * 1024 * 1024;

std::string field(std::string_view entry, size_t from, size_t length) {
  // A cut-short entry may end before this field, and substr would throw for a start beyond the
  // end.
  if (from >= entry.size()) return {};
  return Trun(entry.substr(from, length), 1);
}

// The path of a LINKSFILE resolution entry under the link share, or nothing when it would leave it.
std::optional<std::string> insideShare(const std::string& share, const std::string& path) {
  std::string root = platform::normalizeWindowsPath(share);
  std::string full = platform::normalizeWindowsPath(path);
  if (root.empty() || full.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  // The prefix is compared on normalized forms, so ".." steps are judged by where they lead. The
  // share itself is refused too, since a file needs a longer path than the root.
  if (full.size() <= root.size() || !platform::equalsNoCase(full.substr(0, root.size()), root))
    return std::nullopt;
  return path;
}

std::string illegalRecord(const cLogicalFile& lf, int32_t recordNumber) {
  return "Illegal Record Number for File: " + lf.FileName + " and Record: " + StrForm(recordNumber);
}

// A directory entry must lie inside its container: its start block, and for a record file every
// record from 1 to LastRecord. An index may name blocks it has not grown into yet (InitFile
// writes two); its walks are bounded by the blocks the container holds.
void checkAgainstContainer(const DirectoryEntry& e, const cOpenFile& container,
                           const std::string& name) {
  // Sizes and offsets are 64-bit because a 32-bit block number times 512, or a record count times
  // a length, can exceed 32 bits.
  const int64_t size = FileSize(container, "LogicalOpen");
  const int64_t start = static_cast<int64_t>(e.Position) * 512;
  if (e.LastRecord < 0) raiseDamaged("LogicalOpen", "last record" + StrForm(e.LastRecord), name);
  if (start > size)
    raiseDamaged("LogicalOpen", "start block" + StrForm(e.Position) + " past the container's end",
                 name);
  // The + 1 counts record zero, which occupies the first slot. Position 4, LastRecord 9 and
  // RecordLength 100 give start 2048 and end 2048 + 10 * 100 = 3048, so the container needs at
  // least 3048 bytes.
  const int64_t end = start + (static_cast<int64_t>(e.LastRecord) + 1) * e.RecordLength;
  if (e.FileType == "L" && e.LastRecord > 0 && end > size)
    raiseDamaged("LogicalOpen", "last record" + StrForm(e.LastRecord) + " past the container's end",
                 name);
}

}  // namespace

std::vector<cLink> ParseLinksFile(std::string_view bytes) {
  std::vector<cLink> out;
  // The tail counts as an entry: an image of 200 bytes gives a second one of 40 bytes, whose link
  // name comes from its bytes 1 to 39 (from 0) and whose resolution file is empty.
  for (size_t at = 0; at < bytes.size(); at += kLinkEntrySize) {
    std::string_view entry = bytes.substr(at, kLinkEntrySize);
    cLink link{field(entry, 1, 79), field(entry, 81, 79)};
    if (link.LinkFile.empty()) continue;
    out.push_back(std::move(link));
  }
  return out;
}

cLinks::cLinks(const std::vector<cLink>& links) {
  for (const auto& l : links) {
    // Skipping a name already present is what lets the first entry win; the test must come before
    // Add.
    if (Contains(l.LinkFile)) continue;
    Add(l.LinkFile, l.ResolutionFile, l.LinkFile);
  }
}

cLinks::cLinks() {
  const std::string path = Module().system->LinkShare() + "LINKSFILE";
  const platform::ReadResult file = platform::readFile(path, {.maxBytes = kLinksFileLimit});
  // The two specific failures are tested before the general one, which would otherwise report them
  // both as error 53.
  if (file.status == platform::ReadStatus::kTooLarge)
    raiseDamaged("cLinks", "larger than 16 MiB", path);
  if (file.status == platform::ReadStatus::kAccessDenied)
    raise(75, "cLinks", "Path/File access error: " + path);
  if (!file.ok()) raise(53, "cLinks", "File not found: " + path);
  for (const auto& l : ParseLinksFile(file.bytes)) {
    if (Contains(l.LinkFile)) continue;
    Add(l.LinkFile, l.ResolutionFile, l.LinkFile);
  }
}

std::shared_ptr<cLink> cLinks::Add(const std::string& LinkFile, const std::string& ResolutionFile,
                                   const std::string& sKey) {
  auto link = std::make_shared<cLink>(cLink{LinkFile, ResolutionFile});
  AddUnder(link, sKey);
  return link;
}

std::optional<DirectoryEntry> FindDirectoryEntry(std::string_view bytes,
                                                 std::string_view bareName) {
  // Only whole entries are examined, unlike in ParseLinksFile, so the fixed offsets below always
  // lie inside the entry.
  for (size_t at = 0; at + kDirectoryEntrySize <= bytes.size(); at += kDirectoryEntrySize) {
    std::string_view entry = bytes.substr(at, kDirectoryEntrySize);
    if (Trun(entry.substr(0, 10), 1) != bareName) continue;
    DirectoryEntry e;
    // substr counts from 0 while Unpack counts from 1: the type is the 16th byte, directly before
    // LastRecord, which starts at the 17th.
    e.FileType = std::string(entry.substr(15, 1));
    e.Flags = Unpack("C", entry, 7);
    e.LastRecord = Unpack("L", entry, 17);
    e.Position = Unpack("D", entry, 11);
    e.RecordLength = Unpack("C", entry, 14);
    return e;
  }
  return std::nullopt;
}

// Reads the count from the header at every call, so it reflects the file and not a value kept
// since opening. `orb` is cleared even when the early return gives 0, but only while remoteSwitch
// is off.
int32_t cLogicalFile::ActiveCount(int16_t& orb) const {
  if (!Module().remoteSwitch) orb = 0;
  if (!OpenFile || FileType != "L") return 0;
  ReadScope scope;
  std::string header(16, '\0');
  ReadAt(*OpenFile, header.data(), header.size(), StartOffset(), "ActiveCount");
  return Unpack("L", header, 11);
}

int32_t cLogicalFile::HighUsedRecord(int16_t& orb) const {
  if (!Module().remoteSwitch) orb = 0;
  if (!OpenFile || FileType != "L") return 0;
  ReadScope scope;
  std::string header(16, '\0');
  ReadAt(*OpenFile, header.data(), header.size(), StartOffset(), "HighUsedRecord");
  return Unpack("L", header, 7);
}

std::shared_ptr<cLogicalFile> cLogicalFiles::Add(const std::string& FileName,
                                                 const std::string& FileType,
                                                 std::shared_ptr<cOpenFile> OpenFile,
                                                 int32_t Position, int32_t Flags,
                                                 int32_t RecordLength, int32_t LastRecord,
                                                 const std::string& sKey) {
  auto lf = std::make_shared<cLogicalFile>();
  lf->FileName = FileName;
  lf->FileType = FileType;
  lf->OpenFile = std::move(OpenFile);
  lf->Position = Position;
  lf->Flags = Flags;
  lf->RecordLength = RecordLength;
  lf->LastRecord = LastRecord;
  AddUnder(lf, sKey);
  return lf;
}

std::shared_ptr<cLogicalFile> ResolveLogicalFile(const LogicalFileArg& file) {
  // A null pointer passed in comes back as null, which is why callers test the result. A name
  // never gives null here: it raises instead.
  if (auto lf = std::get_if<std::shared_ptr<cLogicalFile>>(&file)) return *lf;
  const std::string& name = std::get<std::string>(file);
  auto lf = LogicalOpen(name);
  if (!lf) raise(-10, "LogicalOpen", "File not Found: " + platform::inQuotes(name));
  return lf;
}

std::shared_ptr<cLogicalFile> LogicalOpen(const std::string& fileName) {
  EngineModule& m = Module();
  // The table is keyed by the name as passed, so "PARTL" and ":7:PARTL" are held as separate
  // entries even when both lead to the same data.
  if (m.logicalFiles && m.logicalFiles->Contains(fileName)) return m.logicalFiles->Item(fileName);
  std::string key;
  if (!fileName.empty())
    key = fileName[0] == ':' ? fileName : ":" + m.system->mDirectory + ":" + fileName;
  if (key.empty() || !m.links || !m.links->Contains(key)) return nullptr;
  const auto& link = m.links->Item(key);

  const std::string share = m.system->LinkShare();
  // Colons in the stored name become folder separators, so "7:PARTRS" is looked up as "7\PARTRS"
  // under the share. The result is checked before any file is touched.
  auto resolution = insideShare(share, share + platform::Replace(link->ResolutionFile, ":", "\\"));
  if (!resolution || resolution->size() < 2) return nullptr;
  // The container's path is the resolution path with its last two characters replaced: "PARTRS"
  // gives "PARTDB". The size test above keeps the subtraction from wrapping around.
  std::string container = resolution->substr(0, resolution->size() - 2) + "DB";
  size_t colon = fileName.rfind(':');
  std::string bareName = colon == std::string::npos ? fileName : fileName.substr(colon + 1);

  std::optional<DirectoryEntry> entry;
  const platform::ReadResult directory =
      platform::readFile(*resolution, {.maxBytes = kResolutionFileLimit});
  if (directory.status == platform::ReadStatus::kTooLarge)
    raiseDamaged("LogicalOpen", "larger than 16 MiB", *resolution);
  // The name must match in case here, although the link lookup ignores case. A directory that
  // could not be read leaves `entry` empty and ends in a null result, not an error.
  if (directory.ok()) entry = FindDirectoryEntry(directory.bytes, bareName);
  auto open = OpenFile(container);
  if (!entry || !m.logicalFiles) return nullptr;
  // A container that did not open is still registered, with a null OpenFile. Its counts then read
  // as 0 and LreadFile raises error 91.
  if (open) checkAgainstContainer(*entry, *open, fileName);
  return m.logicalFiles->Add(fileName, entry->FileType, open, entry->Position, entry->Flags,
                             entry->RecordLength, entry->LastRecord, fileName);
}

std::shared_ptr<cLogicalFile> PhysLogicalOpen(std::string& fileName, const std::string& fileType,
                                              int32_t recordLength, int32_t& lastRecord) {
  auto open = OpenFile(fileName);
  if (!open) return nullptr;
  // `lastRecord` is in and out: a nonzero value is trusted as given, and a computed one is handed
  // back to the caller.
  if (lastRecord == 0) {
    if (recordLength <= 0) raiseRuntime(11, "PhysLogicalOpen");
    struct stat st {};
    if (::fstat(open->handle->fd(), &st) != 0) raiseRuntime(52, "PhysLogicalOpen");
    // Record zero takes one slot, hence the - 1: 1050 bytes at length 100 hold 10 whole records,
    // numbered 0 to 9, so the result is 9. A file shorter than one record gives -1, which makes
    // checkRecord refuse every number.
    int64_t n = static_cast<int64_t>(st.st_size) / recordLength - 1;
    lastRecord = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  }
  auto lf = std::make_shared<cLogicalFile>();
  lf->FileName = fileName;
  lf->FileType = fileType;
  lf->OpenFile = open;
  lf->RecordLength = recordLength;
  lf->LastRecord = lastRecord;
  // With a table, the object returned is the one Add builds, registered under an empty key; `lf`
  // serves only when there is no table.
  if (Module().logicalFiles)
    return Module().logicalFiles->Add(fileName, fileType, open, 0, 0, recordLength, lastRecord, "");
  return lf;
}

namespace {

void checkRecord(const std::shared_ptr<cLogicalFile>& lf, int32_t recordNumber,
                 const char* source) {
  // Record zero is refused along with negative numbers because it holds the header, which callers
  // must not read or overwrite as data.
  if (recordNumber > lf->LastRecord || recordNumber <= 0)
    raise(81, source, illegalRecord(*lf, recordNumber));
  // Must precede the callers' casts to size_t, where a negative length would turn into an enormous
  // buffer size.
  if (lf->RecordLength < 0) raiseDamaged(source, "negative record length", lf->FileName);
}

}  // namespace

std::string LreadFile(const LogicalFileArg& file, int32_t recordNumber, int16_t& orb) {
  auto lf = ResolveLogicalFile(file);
  if (!lf) raise(-10, "iLreadFile", "LogicalFile parameter is undefined");
  checkRecord(lf, recordNumber, "iLreadFile");
  if (!Module().remoteSwitch) orb = 0;
  if (!lf->OpenFile) raiseRuntime(91, "iLreadFile");
  ReadScope scope;
  std::string out(static_cast<size_t>(lf->RecordLength), '\0');
  // Record 3 of length 100 in a file at Position 2 is read from 3 * 100 + 2 * 512 = byte 1324.
  ReadAt(*lf->OpenFile, out.data(), out.size(), lf->RecordOffset(recordNumber), "iLreadFile");
  return out;
}

void LwriteFile(const LogicalFileArg& file, int32_t recordNumber, std::string_view data,
                int16_t& orb) {
  auto lf = ResolveLogicalFile(file);
  if (!lf) raise(-10, "iLwriteFile", "LogicalFile parameter is undefined");
  checkRecord(lf, recordNumber, "iLwriteFile");
  // The length must match exactly: longer data would run into the next record, and shorter data
  // would leave old bytes at the end of this one.
  if (static_cast<int64_t>(data.size()) != lf->RecordLength)
    raise(36, "iLwriteFile",
          "Illegal Data length for this record.  Size is: " +
              StrForm(static_cast<int64_t>(data.size())) + " and should be " +
              StrForm(lf->RecordLength));
  int16_t remote = -1;
  WriteFile(lf->OpenFile, data, lf->RecordOffset(recordNumber), remote);
  // Cleared only after the write, so a write that raises leaves the caller's `orb` as it was.
  if (!Module().remoteSwitch) orb = 0;
}

void DelRec(const LogicalFileArg& file, int32_t recordNumber, int16_t& orb) {
  auto lf = ResolveLogicalFile(file);
  if (!lf) raise(-10, "iLreadFile", "LogicalFile parameter is undefined");
  checkRecord(lf, recordNumber, "iLreadFile");
  if (!Module().remoteSwitch) orb = 0;
  if (!lf->OpenFile) raiseRuntime(91, "DelRec");
  const cOpenFile& f = *lf->OpenFile;
  // The header and the record stay locked from the first read to the last write, so two
  // workstations deleting at once cannot lose a free-list link or a count.
  RangeLock headerLock(f, lf->StartOffset(), 16, "DelRec");
  // Taken after the header lock, so deletes in one logical file queue on the header and cannot
  // each hold what the other waits for.
  RangeLock recordLock(f, lf->RecordOffset(recordNumber), lf->RecordLength, "DelRec");
  std::string header(16, '\0');
  ReadFresh(f, header.data(), header.size(), lf->StartOffset(), "DelRec");
  int32_t freeHead = Unpack("L", header, 3);
  int32_t active = Unpack("L", header, 11);
  std::string record(static_cast<size_t>(lf->RecordLength), '\0');
  ReadFresh(f, record.data(), record.size(), lf->RecordOffset(recordNumber), "DelRec");
  // A value of zero or less at the start marks a deleted record. Deleting it again would link it
  // into the free list twice.
  if (record.size() < 2 || Unpack("J", record, 1) <= 0)
    raise(81, "DelRec", "Attempt to delete a deleted record");
  std::string cleared(record.size(), '\0');
  // Pushes the record onto the free list: with head 12, deleting record 5 stores 12 in record 5
  // and 5 in the header, so the chain runs 5, 12 and on.
  if (cleared.size() >= 6) Pack("L", cleared, freeHead, 3);
  // The record is written before the header, so a stop between the two leaves a cleared record
  // outside the list, not a list head that points at live data.
  WriteAt(f, cleared, lf->RecordOffset(recordNumber), "DelRec");
  Pack("L", header, recordNumber, 3);
  // The count stops at 0, so a header that already says 0 does not go to -1.
  Pack("L", header, std::max<int64_t>(0, static_cast<int64_t>(active) - 1), 11);
  WriteAt(f, header, lf->StartOffset(), "DelRec");
}

void GetRec(const LogicalFileArg& file, int32_t recordNumber, int16_t& orb) {
  auto lf = ResolveLogicalFile(file);
  (void)orb;
  if (LogicalLock(lf, 0) <= 0)
    raise(57, "iGetRec", "Could not obtain a Lock on Record Zero of " + lf->FileName);
  (void)recordNumber;
}

int32_t PhysicalLock(const std::string&, int32_t, int32_t) { return 0; }
int32_t LogicalLock(const LogicalFileArg& file, int32_t) {
  ResolveLogicalFile(file);
  return 0;
}
int32_t ReleaseLock(int32_t) { return 0; }

}  // namespace recordengine
