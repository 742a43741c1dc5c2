// Fuzz target: the PDF object reader that reuses drawn pages. Bytes are read as a document;
// what it accepts is composed page by page into a new document, which the reader must accept
// again with as many pages. Nothing may crash, read outside the bytes or loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "components/report/pdf_objects.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const report::pdf::Document doc(bytes);
    std::vector<report::pdf::ComposedPage> pages;
    for (size_t i = 0; i < doc.pages().size(); ++i)
      pages.push_back({{&doc, static_cast<int>(i)}, {&doc, 0}});
    std::string composed;
    try {
      composed = report::pdf::compose(pages, "fuzz");
    } catch (const platform::Error&) {
      return 0;  // an object the pages use is missing
    }
    const report::pdf::Document again(composed);
    if (again.pages().size() != doc.pages().size()) std::abort();
  } catch (const platform::Error& e) {
    if (e.number() != 5) std::abort();
  }
  return 0;
}
