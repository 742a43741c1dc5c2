#pragma once
// Keyed indexes: trees of 512-byte blocks inside a data container whose leaves map fixed-length
// keys to record numbers. The engine searches and walks them with a caller-held key cursor and
// can initialise an empty index or record file; the business system maintains them.
//
// Every count, block number and link read from an index is checked before it is used: a damaged
// index gives an engine error (kDamagedFile), never a read outside a block or a walk without end.
#include <cstdint>
#include <string>
#include <string_view>

#include "recordengine/logical_files.h"

namespace recordengine {

inline constexpr size_t kBlockSize = 512;
inline constexpr size_t kCursorSize = 544;
inline constexpr int kMaxLevels = 7;
inline constexpr int kMaxEntries = 127;
inline constexpr int32_t kLastLeafLink = 65535;

// Unsigned byte order; a prefix sorts first.
int KeyCompare(std::string_view a, std::string_view b);

void InitFile(const LogicalFileArg& file, int32_t keyLength, int16_t duplicateKeys,
              int32_t blockingFactor, int16_t& orb);
// The first key not less than `key`: `rec` > 0 for an exact hit, minus the record of the next
// greater key (which replaces `key`) otherwise, 0 when there is none.
void KFind(const LogicalFileArg& file, std::string& buff, std::string& key, int32_t& rec,
           int16_t& orb);
void KNext(const LogicalFileArg& file, std::string& buff, std::string& key, int32_t& rec,
           int16_t& orb);
void KPrev(const LogicalFileArg& file, std::string& buff, std::string& key, int32_t& rec,
           int16_t& orb);
void KLast(const LogicalFileArg& file, std::string& buff, std::string& key, int32_t& rec,
           int16_t& orb);
int32_t KLength(const LogicalFileArg& file, int16_t& orb);
int32_t KCount(const LogicalFileArg& file, int16_t& orb);

}  // namespace recordengine
