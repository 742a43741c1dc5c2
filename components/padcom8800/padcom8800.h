#pragma once
// PadCom8800: the binder of the TT8810 maker's pad library. It finds the library file, loads it
// and binds the 61 entry points of Pad8800Table by name; every one must be there, so nothing is
// ever called through an empty slot. The binder shows nothing itself: what went wrong is its
// LoadFailure, which the owner reports on its own thread (PadLibrary does).
//
// The file is looked for, under its Windows name, in the folder of the host program's file and
// then in the folder registered for the owner's COM class (InprocServer32), never in the current
// folder, where anyone could leave a library of that name.
#include <optional>
#include <string>
#include <vector>

#include "components/padcom8800/pad8800_table.h"
#include "platform/com/guid.h"

namespace padcom {

// Which pad library file serves a connection type (serial 0, USB 1, Ethernet 2:
// "PadCom8810Serial.dll", "PadCom8810USB.dll", "PadCom8810ENet.dll"); nothing for other types.
std::optional<std::string> PadComFileName(int32_t connectionType);

struct LoadFailure {
  enum class Kind {
    // The file is not in either folder, or lacks entry points: a message box titled "TT8810".
    NotFound,
    // The file is there but does not load: "LoadLibrary error." raised to the binder's owner.
    NotLoadable,
  };
  Kind kind = Kind::NotFound;
  std::string text;  // the message box's text or the error's description
};

class PadCom8800 {
 public:
  // Finds, loads and binds the library of `connectionType`; `ownClass` is the class whose
  // registered folder is searched after the host program's.
  PadCom8800(int32_t connectionType, const CLSID& ownClass);
  // Frees the library.
  ~PadCom8800();
  PadCom8800(const PadCom8800&) = delete;
  PadCom8800& operator=(const PadCom8800&) = delete;

  // True once the library is loaded and every slot of the table bound.
  bool Loaded() const { return loaded_; }
  const Pad8800Table& Table() const { return table_; }
  // Why it is not loaded; nothing when it is.
  const std::optional<LoadFailure>& Failure() const { return failure_; }
  // The path of the file it loaded (a Windows path, or a host path outside the prefix).
  const std::string& LibraryPath() const { return path_; }
  // Leaves the library loaded to the process's end: this object no longer frees it.
  void KeepLoaded() { handle_ = nullptr; }

  // The folder of `ownClass`'s registered server (HKCR "CLSID\{...}\InprocServer32"), ending in
  // its separator; empty when the class is not registered.
  static std::string GetOwnServerFolder(const CLSID& ownClass);
  // The candidates in search order: each folder followed by the file name.
  static std::vector<std::string> SearchPaths(const std::string& fileName, const CLSID& ownClass);

 private:
  bool LoadPadComLibrary(int32_t connectionType, const CLSID& ownClass);

  void* handle_ = nullptr;
  bool loaded_ = false;
  Pad8800Table table_{};
  std::optional<LoadFailure> failure_;
  std::string path_;
};

}  // namespace padcom
