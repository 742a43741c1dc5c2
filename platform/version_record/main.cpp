// kel_version_record: writes the C++ source that embeds a version record in a binary (see
// kel_version_resource in cmake/Kel.cmake).
//   kel_version_record <out.cpp> <app|lib> <file version> <product version> [Key=Value ...]
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/version_resource.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s out.cpp app|lib a.b.c.d a.b.c.d [Key=Value ...]\n", argv[0]);
    return 2;
  }
  platform::VersionRecord record;
  record.fileType = std::string(argv[2]) == "lib" ? 2 : 1;
  auto file = platform::ParseVersionNumbers(argv[3]);
  auto product = platform::ParseVersionNumbers(argv[4]);
  if (!file || !product) {
    std::fprintf(stderr, "%s: a version is four numbers 0..65535 joined by \".\"\n", argv[0]);
    return 2;
  }
  record.fileVersion = *file;
  record.productVersion = *product;
  for (int i = 5; i < argc; ++i) {
    std::string pair = argv[i];
    auto eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "%s: expected Key=Value, got %s\n", argv[0], argv[i]);
      return 2;
    }
    record.strings.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
  }
  std::string note = platform::EncodeVersionNote(platform::EncodeVersionRecord(record));
  std::string text =
      "// The version record of this binary, written by kel_version_record; do not edit.\n"
      "namespace {\n"
      "[[gnu::used, gnu::section(\".note.kel.version\"), gnu::aligned(4)]]\n"
      "const unsigned char kVersionNote[] = {";
  for (std::size_t i = 0; i < note.size(); ++i) {
    if (i % 16 == 0) text += "\n   ";
    text += " " + std::to_string(static_cast<unsigned char>(note[i])) + ",";
  }
  text += "\n};\n}  // namespace\n";
  // Written only when it changes, so an unchanged record relinks nothing.
  std::ifstream in(argv[1], std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)), {});
  if (old == text) return 0;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  return out ? 0 : 1;
}
