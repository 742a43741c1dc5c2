// Fuzz target of the index walker and the page reader: the input is a data container (after
// three bytes that choose the logical file's last block, its start block and a search key
// length) read as a keyed index and as a record file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/ui_services.h"
#include "recordengine/keyed_index.h"
#include "recordengine/logical_files.h"
#include "recordengine/open_files.h"

namespace {

// Stands in for a person at the dialogs: messageBox returns 1 at once and the others report no
// choice. KFind and KLast raise a message box for an out-of-range block number, so damaged input
// would otherwise need an answer.
class SilentUi : public platform::UiServices {
 public:
  int messageBox(const std::string&, const std::string&, uint32_t) override { return 1; }
  std::optional<std::string> saveAs(const platform::SaveAsRequest&) override {
    return std::nullopt;
  }
  std::optional<uint32_t> chooseColor(uint32_t) override { return std::nullopt; }
  std::optional<platform::PrintChoice> printDialog(const platform::PrintRequest&) override {
    return std::nullopt;
  }
};

// Swallows platform::Error, the expected result of a damaged container; anything else still
// escapes to the fuzzer. An error ends only its own group of calls, so the later groups still run.
template <class F>
void guarded(F&& f) {
  try {
    f();
  } catch (const platform::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace recordengine;
  if (size < 3) return 0;
  // Static, so the pointer given to setUi stays valid on the early returns that do not reset it.
  static SilentUi ui;
  platform::setUi(&ui);
  const int32_t lastBlock = data[0];
  const int32_t start = data[1] % 4;
  const size_t keyLength = data[2] % 16;
  std::string container(reinterpret_cast<const char*>(data + 3), size - 3);

  int fd = memfd_create("container", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (!container.empty() &&
      write(fd, container.data(), container.size()) != static_cast<ssize_t>(container.size())) {
    close(fd);
    return 0;
  }
  auto file = AdoptOpenFile(fd, "\\\\FUZZ\\KELLINK\\FUZZ.DB");

  auto index = std::make_shared<cLogicalFile>();
  index->FileName = "FUZZI";
  index->FileType = "I";
  index->OpenFile = file;
  index->Position = start;
  // Taken from the input, not from the size, so the index may claim more blocks than the container
  // holds.
  index->LastRecord = lastBlock;
  int16_t orb = 0;
  std::string buff, key(container.substr(0, keyLength));
  int32_t rec = 0;
  guarded([&] { KLength(index, orb); });
  guarded([&] { KCount(index, orb); });
  guarded([&] {
    KFind(index, buff, key, rec, orb);
    for (int i = 0; i < 64; ++i) KNext(index, buff, key, rec, orb);
    // More steps back than forward, so the walk can pass the entry KFind chose and reach the first
    // key.
    for (int i = 0; i < 96; ++i) KPrev(index, buff, key, rec, orb);
  });
  guarded([&] {
    KLast(index, buff, key, rec, orb);
    for (int i = 0; i < 64; ++i) KPrev(index, buff, key, rec, orb);
    for (int i = 0; i < 64; ++i) KNext(index, buff, key, rec, orb);
  });
  // The bytes of a container as a cursor.
  std::string cursor = container.substr(0, kCursorSize);
  guarded([&] { KNext(index, cursor, key, rec, orb); });
  // Copied afresh because KNext may have rewritten the node, path and entry number.
  cursor = container.substr(0, kCursorSize);
  guarded([&] { KPrev(index, cursor, key, rec, orb); });

  auto records = std::make_shared<cLogicalFile>(*index);
  records->FileName = "FUZZL";
  records->FileType = "L";
  records->RecordLength = static_cast<int32_t>(keyLength) * 3;
  guarded([&] { records->ActiveCount(orb); });
  guarded([&] { records->HighUsedRecord(orb); });
  // Runs from one below the first record to one past the last: a lastBlock of 2 tries 0, 1, 2 and
  // 3. Above 38 the cap stops it short of that upper edge.
  for (int32_t r = 0; r <= lastBlock + 1 && r < 40; ++r)
    guarded([&] { LreadFile(records, r, orb); });
  guarded([&] { DelRec(records, 1, orb); });
  guarded([&] { BlockReadFile(file, lastBlock, orb); });
  platform::setUi(nullptr);
  return 0;
}
