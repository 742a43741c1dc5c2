// Fuzz target of the cursor walk over damaged indexes: a sound index of 40 keys, three entries a
// node (14 leaves under three inner levels, 23 blocks), changed byte by byte by the input, then
// walked forward and back from a found key and from the last one. Whatever the damage, every
// walk must end (Rec 0 or an engine error) within the steps the container's blocks allow; one
// that does not is a walk without end, and the target aborts.
//
// Input: byte 0 picks the key to find, byte 1 the directory's LastRecord (0: the blocks written),
// then changes of three bytes each: a 16-bit offset into the index (big-endian, taken modulo its
// size) and the byte to put there.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "recordengine/fixtures/fixture_writer.h"
#include "recordengine/keyed_index.h"
#include "recordengine/open_files.h"
#include "testing/recording_ui.h"

namespace {

using namespace recordengine;

constexpr int kKeys = 40;

std::string keyOf(int i) {
  char text[3];
  std::snprintf(text, sizeof text, "%c%c", 'A' + i / 26, 'A' + i % 26);
  return std::string(text, 2);
}

const std::string& soundIndex() {
  static const std::string image = [] {
    std::vector<std::pair<std::string, int32_t>> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back({keyOf(i), i + 1});
    return fixtures::IndexImage(2, keys, 3);
  }();
  return image;
}

using Op = void (*)(const LogicalFileArg&, std::string&, std::string&, int32_t&, int16_t&);

// Steps until Rec 0 or an engine error; aborts past `limit` steps.
void walk(const std::shared_ptr<cLogicalFile>& index, std::string& buff, std::string& key, Op step,
          long limit) {
  int32_t rec = 0;
  int16_t orb = 0;
  try {
    for (long i = 0; i <= limit; ++i) {
      step(index, buff, key, rec, orb);
      if (rec == 0) return;
    }
  } catch (const platform::Error&) {
    return;
  }
  std::fprintf(stderr, "a walk passed %ld steps without ending\n", limit);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static testing_support::RecordingUi ui;
  ui.messages.clear();
  std::string image = soundIndex();
  for (size_t at = 2; at + 3 <= size; at += 3)
    image[(static_cast<size_t>(data[at]) << 8 | data[at + 1]) % image.size()] =
        static_cast<char>(data[at + 2]);

  int fd = memfd_create("index", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) {
    close(fd);
    return 0;
  }
  auto index = std::make_shared<cLogicalFile>();
  index->FileName = "WALKI";
  index->FileType = "I";
  index->OpenFile = AdoptOpenFile(fd, "\\\\FUZZ\\KELLINK\\WALK.DB");
  const int32_t blocks = static_cast<int32_t>(image.size() / kBlockSize);
  index->LastRecord = data[1] == 0 ? blocks - 1 : data[1];
  // Within a leaf a walk takes at most one step an entry; it enters at most one leaf a block.
  const long limit = static_cast<long>(blocks + 1) * (kMaxEntries + 1);

  const std::string found = data[0] < kKeys ? keyOf(data[0]) : std::string("ZZ");
  for (Op step : {&KNext, &KPrev}) {
    std::string buff, key = found;
    int32_t rec = 0;
    int16_t orb = 0;
    try {
      KFind(index, buff, key, rec, orb);
    } catch (const platform::Error&) {
      continue;
    }
    walk(index, buff, key, step, limit);
    // And back the other way from wherever the walk ended.
    walk(index, buff, key, step == &KNext ? &KPrev : &KNext, limit);
  }
  std::string buff, key;
  int32_t rec = 0;
  int16_t orb = 0;
  try {
    KLast(index, buff, key, rec, orb);
    walk(index, buff, key, &KPrev, limit);
  } catch (const platform::Error&) {
  }
  return 0;
}
