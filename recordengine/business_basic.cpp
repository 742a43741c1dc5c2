/*
 * Offers the record engine's free functions as methods of cBusinessBasic, and defines two of those
 * functions, Split and Sys, itself. The methods hold no data of their own: they pass their
 * arguments on, and shared state such as the system object comes from Module(). The recordengine::
 * prefix in the forwarding calls is needed, since inside a method the bare name would find the
 * method itself. Results come back as return values or through the caller's own variables, passed
 * by reference.
 */
#include "recordengine/business_basic.h"

#include "platform/text.h"
#include "recordengine/engine_error.h"
#include "recordengine/engine_module.h"

namespace recordengine {

// Splits like platform::Split but leaves out empty items, so "a,,b" cut at "," gives "a" and "b".
// A compare value other than 1 means a binary comparison.
std::vector<std::string> Split(const std::string& expression, const std::string& delimiter,
                               int32_t limit, int32_t compare) {
  auto items = platform::Split(expression, delimiter, limit,
                               compare == 1 ? platform::vbTextCompare : platform::vbBinaryCompare);
  std::vector<std::string> out;
  for (auto& item : items) {
    // An empty item is replaced by the delimiter so that the next test, which keeps items without
    // a delimiter in them, drops it. An item that still contains the delimiter is dropped by the
    // same test.
    if (item.empty()) item = delimiter;
    if (StrPos(item, delimiter) == 0) out.push_back(std::move(item));
  }
  return out;
}

// Answers a numeric code with a number, and with 0 for a code not listed. The clock is read once,
// so day, month and year belong to the same moment even around midnight.
int32_t Sys(int32_t value) {
  EngineDate today = Now();
  int y, m, d;
  today.ymd(y, m, d);
  switch (value) {
    case 1: return d;
    case 2: return m;
    case 3: return y;
    // Module().system must be set before this code is asked for; the terminal's ID is converted to
    // a number.
    case 4: return platform::CLng(Module().system->TerminalID);
    // Month, day and two-digit year packed into one number: 5 March 2024 gives 30000 + 500 + 24 =
    // 30524. The leading zero of the month is lost, so a caller that wants six digits has to pad.
    case 28: return m * 10000 + d * 100 + y % 100;
    // Year first, so the numbers sort by date within a century: 5 March 2024 gives 240305.
    case 128: return (y % 100) * 10000 + m * 100 + d;
    case 152: {
      // Stma takes its six arguments by non-const reference, so even the constant mode and the
      // unused last one need a variable. The year goes in with two digits.
      EngineValue mode = 12, out, month = m, day = d, year = y % 100, unused;
      recordengine::Stma(mode, out, month, day, year, unused);
      // Throws std::bad_variant_access unless Stma has left an int32_t in out.
      return std::get<int32_t>(out);
    }
    default: return 0;
  }
}

int32_t cBusinessBasic::Unpack(std::string& OpCode, const std::string& Data, int32_t Position) {
  // Upper-cases the caller's own string, not a copy, so lower-case codes work but the argument
  // comes back changed. Pack does the same.
  OpCode = platform::toUpper(OpCode);
  return recordengine::Unpack(OpCode, Data, Position);
}
void cBusinessBasic::Pack(std::string& OpCode, std::string& Data, int64_t value, int32_t Position) {
  OpCode = platform::toUpper(OpCode);
  recordengine::Pack(OpCode, Data, value, Position);
}
// Unlike Pack, this leaves OpCode as it is and does not fold its case; UnPackDate does likewise.
void cBusinessBasic::PackDate(const std::string& OpCode, std::string& Data, int32_t Position,
                              const EngineDate& value) {
  recordengine::PackDate(OpCode, Data, Position, value);
}
EngineDate cBusinessBasic::UnPackDate(const std::string& OpCode, const std::string& Data,
                                      int32_t Position) {
  return recordengine::UnPackDate(OpCode, Data, Position);
}
// Source is passed on as a non-const reference, so the caller's string is open to change by the
// call; the same goes for Ucm.
std::string cBusinessBasic::Crm(std::string& Source) { return recordengine::Crm(Source); }
int32_t cBusinessBasic::Max(int32_t Var1, int32_t Var2) { return recordengine::Max(Var1, Var2); }
int32_t cBusinessBasic::Min(int32_t Var1, int32_t Var2) { return recordengine::Min(Var1, Var2); }
std::string cBusinessBasic::Ucm(std::string& Source) { return recordengine::Ucm(Source); }
// The position comes back in the first argument, where the free function returns it. Split above
// takes 0 to mean that the target was not found.
void cBusinessBasic::StrPos(int32_t& Location, const std::string& Source,
                            const std::string& Target) {
  Location = recordengine::StrPos(Source, Target);
}
std::string cBusinessBasic::Trun(const std::string& Source, int32_t flg) {
  return recordengine::Trun(Source, flg);
}
// Orb is the caller's variable handed straight through. The wrapper neither sets nor tests it,
// here or in the other methods that take it, so checking it is left to the caller.
std::string cBusinessBasic::ReadFile(const OpenFileArg& OpenFile, int32_t BytesToRead,
                                     int32_t Position, int16_t& Orb) {
  return recordengine::ReadFile(OpenFile, BytesToRead, Position, Orb);
}
void cBusinessBasic::WriteFile(const OpenFileArg& OpenFile, const std::string& Data,
                               int32_t Position, int16_t& Orb) {
  recordengine::WriteFile(OpenFile, Data, Position, Orb);
}
std::string cBusinessBasic::BlockReadFile(const OpenFileArg& OpenFile, int32_t BlockNumber,
                                          int16_t& Orb) {
  return recordengine::BlockReadFile(OpenFile, BlockNumber, Orb);
}
void cBusinessBasic::BlockWriteFile(const OpenFileArg& OpenFile, int32_t BlockNumber,
                                    const std::string& Record, int16_t& Orb) {
  recordengine::BlockWriteFile(OpenFile, BlockNumber, Record, Orb);
}
// FileName is a non-const reference here and in PhysLogicalOpen, so a constant or temporary string
// cannot be passed, while LogicalOpen accepts one.
std::shared_ptr<cOpenFile> cBusinessBasic::OpenFile(std::string& FileName) {
  return recordengine::OpenFile(FileName);
}
int32_t cBusinessBasic::KLength(const LogicalFileArg& LogicalFile, int16_t& Orb) {
  return recordengine::KLength(LogicalFile, Orb);
}
void cBusinessBasic::CloseFile(const OpenFileArg& FileName) { recordengine::CloseFile(FileName); }
std::shared_ptr<cLogicalFile> cBusinessBasic::LogicalOpen(const std::string& FileName) {
  return recordengine::LogicalOpen(FileName);
}
// LastRecord is handed on by reference, so the caller must supply a variable for it besides taking
// the returned file.
std::shared_ptr<cLogicalFile> cBusinessBasic::PhysLogicalOpen(std::string& FileName,
                                                              const std::string& FileType,
                                                              int32_t RecordLength,
                                                              int32_t& LastRecord) {
  return recordengine::PhysLogicalOpen(FileName, FileType, RecordLength, LastRecord);
}
std::string cBusinessBasic::LreadFile(const LogicalFileArg& LogicalFile, int32_t RecordNumber,
                                      int16_t& Orb) {
  return recordengine::LreadFile(LogicalFile, RecordNumber, Orb);
}
void cBusinessBasic::LwriteFile(const LogicalFileArg& LogicalFile, int32_t RecordNumber,
                                const std::string& Data, int16_t& Orb) {
  recordengine::LwriteFile(LogicalFile, RecordNumber, Data, Orb);
}
int32_t cBusinessBasic::KCount(const LogicalFileArg& LogicalFile, int16_t& Orb) {
  return recordengine::KCount(LogicalFile, Orb);
}
// Returns the shared object itself, the one Sys takes the terminal ID from, so a change made
// through this pointer is seen there too.
std::shared_ptr<cSystem> cBusinessBasic::OrrSys() const { return Module().system; }
EngineDate cBusinessBasic::Now() { return recordengine::Now(); }
// The lock methods have no Orb argument; what they report is in the return value, which should not
// be ignored.
int32_t cBusinessBasic::PhysicalLock(const std::string& FileName, int32_t Position,
                                     int32_t LockLength) {
  return recordengine::PhysicalLock(FileName, Position, LockLength);
}
int32_t cBusinessBasic::LogicalLock(const LogicalFileArg& LogicalFile, int32_t RecordNumber) {
  return recordengine::LogicalLock(LogicalFile, RecordNumber);
}
int32_t cBusinessBasic::ReleaseLock(int32_t LockNumber) {
  return recordengine::ReleaseLock(LockNumber);
}
void cBusinessBasic::DelRec(const LogicalFileArg& LogicalFile, int32_t RecordNumber, int16_t& Orb) {
  recordengine::DelRec(LogicalFile, RecordNumber, Orb);
}
void cBusinessBasic::GetRec(const LogicalFileArg& LogicalFile, int32_t RecordNumber, int16_t& Orb) {
  recordengine::GetRec(LogicalFile, RecordNumber, Orb);
}
void cBusinessBasic::InitFile(const LogicalFileArg& LogicalFile, int32_t KeyLength,
                              int16_t DuplicateKeys, int32_t BlockingFactor, int16_t& Orb) {
  recordengine::InitFile(LogicalFile, KeyLength, DuplicateKeys, BlockingFactor, Orb);
}
// Buff, Key, Rec and Orb are the caller's variables, passed on by reference; KLast, KNext and
// KPrev take the same four, so one set can be carried from call to call.
void cBusinessBasic::KFind(const LogicalFileArg& LogicalFile, std::string& Buff, std::string& Key,
                           int32_t& Rec, int16_t& Orb) {
  recordengine::KFind(LogicalFile, Buff, Key, Rec, Orb);
}
void cBusinessBasic::KLast(const LogicalFileArg& LogicalFile, std::string& Buff, std::string& Key,
                           int32_t& Rec, int16_t& Orb) {
  recordengine::KLast(LogicalFile, Buff, Key, Rec, Orb);
}
void cBusinessBasic::KNext(const LogicalFileArg& LogicalFile, std::string& Buff, std::string& Key,
                           int32_t& Rec, int16_t& Orb) {
  recordengine::KNext(LogicalFile, Buff, Key, Rec, Orb);
}
void cBusinessBasic::KPrev(const LogicalFileArg& LogicalFile, std::string& Buff, std::string& Key,
                           int32_t& Rec, int16_t& Orb) {
  recordengine::KPrev(LogicalFile, Buff, Key, Rec, Orb);
}
// Goes to the Split defined above, not to platform::Split, so empty items are missing from the
// result and positions can shift.
std::vector<std::string> cBusinessBasic::Split(const std::string& Expression,
                                               const std::string& Delimiter, int32_t Limit,
                                               int32_t Compare) {
  return recordengine::Split(Expression, Delimiter, Limit, Compare);
}
int32_t cBusinessBasic::Sys(int32_t value) { return recordengine::Sys(value); }
// The six values go by reference, so a caller should expect its variables to be open to change, as
// Sys does when it reads its result from the second one.
void cBusinessBasic::Stma(EngineValue& Var1, EngineValue& Var2, EngineValue& Var3,
                          EngineValue& Var4, EngineValue& Var5, EngineValue& Var6) {
  recordengine::Stma(Var1, Var2, Var3, Var4, Var5, Var6);
}

}  // namespace recordengine
