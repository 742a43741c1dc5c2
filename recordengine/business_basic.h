#pragma once
// cBusinessBasic: the record engine's one face to the record classes. One shared instance exists
// per loaded library (StartEngine); each method passes its arguments to the engine routine of
// the same name. Arguments the routine changes are references (in/out).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recordengine/field_codec.h"
#include "recordengine/keyed_index.h"
#include "recordengine/logical_files.h"
#include "recordengine/open_files.h"

namespace recordengine {

struct cSystem;

// Split at `delimiter` (at most `limit` items, -1 for all; `compare` 0 binary, 1 text) and keep
// only the items that are not empty and hold no delimiter.
std::vector<std::string> Split(const std::string& expression, const std::string& delimiter,
                               int32_t limit = -1, int32_t compare = 0);

// A system value: 1 day, 2 month, 3 four-digit year of today, 4 the terminal id, 28 today as
// MMDDYY, 128 as YYMMDD, 152 today's day number; 0 for any other number.
int32_t Sys(int32_t value);

class cBusinessBasic {
 public:
  // Sets the shared alphabet, identifies the workstation in ttymap and loads the tables (see
  // engine_startup.h). Fails with 91 when ttymap cannot be read, 9 when its matching line names
  // no terminal, and with LINKSFILE's error.
  cBusinessBasic();
  // Releases the tables this engine made, unless a later engine has replaced them.
  ~cBusinessBasic();
  cBusinessBasic(const cBusinessBasic&) = delete;
  cBusinessBasic& operator=(const cBusinessBasic&) = delete;

  int32_t Unpack(std::string& OpCode, const std::string& Data, int32_t Position);
  void Pack(std::string& OpCode, std::string& Data, int64_t value, int32_t Position);
  void PackDate(const std::string& OpCode, std::string& Data, int32_t Position,
                const EngineDate& value);
  EngineDate UnPackDate(const std::string& OpCode, const std::string& Data, int32_t Position);
  std::string Crm(std::string& Source);
  int32_t Max(int32_t Var1, int32_t Var2);
  int32_t Min(int32_t Var1, int32_t Var2);
  std::string Ucm(std::string& Source);
  void StrPos(int32_t& Location, const std::string& Source, const std::string& Target);
  std::string Trun(const std::string& Source, int32_t flgRemoveControlCharacters);
  std::string ReadFile(const OpenFileArg& OpenFile, int32_t BytesToRead, int32_t Position,
                       int16_t& Orb);
  void WriteFile(const OpenFileArg& OpenFile, const std::string& Data, int32_t Position,
                 int16_t& Orb);
  std::string BlockReadFile(const OpenFileArg& OpenFile, int32_t BlockNumber, int16_t& Orb);
  void BlockWriteFile(const OpenFileArg& OpenFile, int32_t BlockNumber, const std::string& Record,
                      int16_t& Orb);
  std::shared_ptr<cOpenFile> OpenFile(std::string& FileName);
  int32_t KLength(const LogicalFileArg& LogicalFile, int16_t& Orb);
  void CloseFile(const OpenFileArg& FileName);
  std::shared_ptr<cLogicalFile> LogicalOpen(const std::string& FileName);
  std::shared_ptr<cLogicalFile> PhysLogicalOpen(std::string& FileName, const std::string& FileType,
                                                int32_t RecordLength, int32_t& LastRecord);
  std::string LreadFile(const LogicalFileArg& LogicalFile, int32_t RecordNumber, int16_t& Orb);
  void LwriteFile(const LogicalFileArg& LogicalFile, int32_t RecordNumber, const std::string& Data,
                  int16_t& Orb);
  int32_t KCount(const LogicalFileArg& LogicalFile, int16_t& Orb);
  std::shared_ptr<cSystem> OrrSys() const;
  EngineDate Now();
  int32_t PhysicalLock(const std::string& FileName, int32_t Position, int32_t LockLength);
  int32_t LogicalLock(const LogicalFileArg& LogicalFile, int32_t RecordNumber);
  int32_t ReleaseLock(int32_t LockNumber);
  void DelRec(const LogicalFileArg& LogicalFile, int32_t RecordNumber, int16_t& Orb);
  void GetRec(const LogicalFileArg& LogicalFile, int32_t RecordNumber, int16_t& Orb);
  void InitFile(const LogicalFileArg& LogicalFile, int32_t KeyLength, int16_t DuplicateKeys,
                int32_t BlockingFactor, int16_t& Orb);
  void KFind(const LogicalFileArg& LogicalFile, std::string& Buff, std::string& Key, int32_t& Rec,
             int16_t& Orb);
  void KLast(const LogicalFileArg& LogicalFile, std::string& Buff, std::string& Key, int32_t& Rec,
             int16_t& Orb);
  void KNext(const LogicalFileArg& LogicalFile, std::string& Buff, std::string& Key, int32_t& Rec,
             int16_t& Orb);
  void KPrev(const LogicalFileArg& LogicalFile, std::string& Buff, std::string& Key, int32_t& Rec,
             int16_t& Orb);
  std::vector<std::string> Split(const std::string& Expression, const std::string& Delimiter,
                                 int32_t Limit = -1, int32_t Compare = 0);
  int32_t Sys(int32_t value);
  void Stma(EngineValue& Var1, EngineValue& Var2, EngineValue& Var3, EngineValue& Var4,
            EngineValue& Var5, EngineValue& Var6);

 private:
  // The tables this engine created (identity only).
  const void* links_ = nullptr;
  const void* openFiles_ = nullptr;
  const void* logicalFiles_ = nullptr;
};

}  // namespace recordengine
