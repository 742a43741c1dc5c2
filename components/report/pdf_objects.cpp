/*
 * Reads a finished PDF into numbered objects and composes new PDFs from the pages of such
 * documents. Document follows the cross-reference table to the objects, cuts out their streams and
 * flattens the page tree; compose() then turns each source page it uses into a form, stacks the
 * forms as layers and lets Writer renumber and copy just the objects they reach. Layers and Writer
 * refer to their documents by pointer, so the documents must outlive the call. Input that does not
 * fit the expected structure ends in platform::Error 5.
 */
#include "components/report/pdf_objects.h"

#include <charconv>
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/errors.h"

namespace report::pdf {
namespace {

// Bounds the recursion of both parseAt() and readPages(), so deep nesting ends in an error and not
// in a stack overflow.
constexpr int kMaxDepth = 32;
// Also caps the generations and subsection counts read through nonNegativeInt(), which keeps a sum
// of first number and index well inside an int.
constexpr int kMaxObjectNumber = 1 << 22;

[[noreturn]] void fail(const std::string& why) {
  throw platform::Error(5, "PDF", "The drawn PDF cannot be reused: " + why);
}

bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
bool isDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// A comment is skipped up to its line end; the line end itself then goes as white space on the
// next turn.
void skipSpace(std::string_view& in) {
  while (!in.empty()) {
    if (isSpace(in.front())) {
      in.remove_prefix(1);
    } else if (in.front() == '%') {
      while (!in.empty() && in.front() != '\n' && in.front() != '\r') in.remove_prefix(1);
    } else {
      break;
    }
  }
}

// A run of regular characters (a number or a keyword), after white space.
std::string_view regular(std::string_view& in) {
  // The result is empty at a delimiter or at the end of input, and the delimiter stays in place
  // for the caller. The word is a view into the same bytes, not a copy.
  skipSpace(in);
  size_t n = 0;
  while (n < in.size() && !isSpace(in[n]) && !isDelimiter(in[n])) ++n;
  std::string_view word = in.substr(0, n);
  in.remove_prefix(n);
  return word;
}

bool integerOf(std::string_view word, long long& value) {
  if (word.empty()) return false;
  // from_chars() takes a minus sign but no plus sign, so a plus is stepped over first.
  const char* begin = word.data() + (word.front() == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(begin, word.data() + word.size(), value);
  // The whole word must have been used: "12.5" stops at the point and is no integer.
  return ec == std::errc() && end == word.data() + word.size();
}

bool nonNegativeInt(std::string_view word, int& value) {
  long long v = 0;
  if (!integerOf(word, v) || v < 0 || v > kMaxObjectNumber) return false;
  value = static_cast<int>(v);
  return true;
}

// A byte offset: a document may be far longer than the largest object number.
bool byteOffset(std::string_view word, size_t& value) {
  // Read as long long and without the object number limit.
  long long v = 0;
  if (!integerOf(word, v) || v < 0) return false;
  value = static_cast<size_t>(v);
  return true;
}

// "n g R" at the front of `in` (after the first integer was read as `first`).
bool readReference(std::string_view& in, int first, Value& out) {
  // Reads ahead on a copy and moves `in` only on success. In "[1 2 3]" the 1 is followed by 2 but
  // then by 3 instead of R, so `in` still stands before the 2 and the three stay separate numbers.
  std::string_view look = in;
  int generation = 0;
  if (!nonNegativeInt(regular(look), generation)) return false;
  if (regular(look) != "R") return false;
  in = look;
  out.kind = Value::Kind::Ref;
  out.number = first;
  out.generation = generation;
  return true;
}

// Reads one value and moves `in` past it; arrays and dictionaries call it again for their parts
// with a greater depth. Strings and plain words keep their source spelling, so writeValue() can
// put them out unchanged.
Value parseAt(std::string_view& in, int depth) {
  if (depth > kMaxDepth) fail("values nested too deeply");
  skipSpace(in);
  if (in.empty()) fail("a value is missing");
  Value v;
  const char c = in.front();
  if (c == '/') {
    in.remove_prefix(1);
    size_t n = 0;
    while (n < in.size() && !isSpace(in[n]) && !isDelimiter(in[n])) ++n;
    v.kind = Value::Kind::Name;
    v.text = std::string(in.substr(0, n));
    in.remove_prefix(n);
    return v;
  }
  if (c == '(') {
    // Parentheses may nest inside a string, so the open ones are counted. A backslash skips the
    // character after it: in "(a\)b)" the first closing one is passed over and the string ends at
    // length 6.
    size_t n = 1;
    int open = 1;
    while (n < in.size() && open > 0) {
      if (in[n] == '\\') {
        n += 2;
        continue;
      }
      if (in[n] == '(') ++open;
      if (in[n] == ')') --open;
      ++n;
    }
    // A backslash as the last character takes n beyond the input, which is caught here before
    // substr() is used.
    if (open > 0 || n > in.size()) fail("a string does not end");
    v.kind = Value::Kind::String;
    v.text = std::string(in.substr(0, n));
    in.remove_prefix(n);
    return v;
  }
  // Must be tested before the single "<" below, or a dictionary would be taken for a hexadecimal
  // string.
  if (in.substr(0, 2) == "<<") {
    in.remove_prefix(2);
    v.kind = Value::Kind::Dict;
    for (;;) {
      skipSpace(in);
      if (in.substr(0, 2) == ">>") {
        in.remove_prefix(2);
        return v;
      }
      // This also ends the loop when the input runs out before ">>".
      if (in.empty() || in.front() != '/') fail("a dictionary key is no name");
      Value key = parseAt(in, depth + 1);
      v.keys.push_back(std::move(key.text));
      // keys and items grow in step: the value of keys[i] is items[i], which find() and
      // writeValue() rely on.
      v.items.push_back(parseAt(in, depth + 1));
    }
  }
  if (c == '<') {
    const size_t end = in.find('>');
    if (end == std::string_view::npos) fail("a hexadecimal string does not end");
    v.kind = Value::Kind::String;
    v.text = std::string(in.substr(0, end + 1));
    in.remove_prefix(end + 1);
    return v;
  }
  if (c == '[') {
    in.remove_prefix(1);
    v.kind = Value::Kind::Array;
    for (;;) {
      skipSpace(in);
      if (!in.empty() && in.front() == ']') {
        in.remove_prefix(1);
        return v;
      }
      // At the end of input this call fails with a missing value, so an array without "]" does not
      // loop on.
      v.items.push_back(parseAt(in, depth + 1));
    }
  }
  const std::string_view word = regular(in);
  // regular() gives nothing when c is a delimiter that starts no value, such as ")" or "]"; going
  // on would leave `in` where it is.
  if (word.empty()) fail(std::string("unexpected \"") + c + "\"");
  int number = 0;
  // Two integers and an R make a reference. When that fails v is still untouched, and the word
  // becomes a token in its own spelling, so "1.50" is not turned into "1.5".
  if (nonNegativeInt(word, number) && readReference(in, number, v)) return v;
  v.kind = Value::Kind::Token;
  v.text = std::string(word);
  return v;
}

void appendInt(std::string& out, long long n) { out += std::to_string(n); }

}  // namespace

// The first entry wins if a key occurs twice. The result may itself be a reference, which the
// caller has to resolve, and it points into this value.
const Value* Value::find(std::string_view key) const {
  if (kind != Kind::Dict) return nullptr;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

bool Value::isInteger() const {
  long long v = 0;
  return kind == Kind::Token && integerOf(text, v);
}

Value parseValue(std::string_view& text) { return parseAt(text, 0); }

// The counterpart of parseValue(). Array items are parted by a blank because numbers would
// otherwise run together: 1 and 2 would read as 12.
void writeValue(std::string& out, const Value& v) {
  switch (v.kind) {
    case Value::Kind::Token:
    case Value::Kind::String: out += v.text; break;
    case Value::Kind::Name: out += "/" + v.text; break;
    case Value::Kind::Ref:
      appendInt(out, v.number);
      out += ' ';
      appendInt(out, v.generation);
      out += " R";
      break;
    case Value::Kind::Array:
      out += '[';
      for (size_t i = 0; i < v.items.size(); ++i) {
        if (i) out += ' ';
        writeValue(out, v.items[i]);
      }
      out += ']';
      break;
    case Value::Kind::Dict:
      out += "<<";
      for (size_t i = 0; i < v.keys.size(); ++i) {
        out += "\n/" + v.keys[i] + ' ';
        writeValue(out, v.items[i]);
      }
      out += "\n>>";
      break;
  }
}

Document::Document(std::string bytes) : bytes_(std::move(bytes)) {
  const std::string_view all = bytes_;
  // The search goes from the end, since an updated PDF can hold several of these and the last one
  // counts. The 9 below is the length of the word.
  const size_t start = all.rfind("startxref");
  if (start == std::string_view::npos) fail("no startxref");
  std::string_view in = all.substr(start + 9);
  size_t xref = 0;
  if (!byteOffset(regular(in), xref) || xref >= all.size()) fail("a bad startxref");

  // The cross-reference table: subsections of "offset generation n|f" entries.
  in = all.substr(xref);
  if (regular(in) != "xref") fail("no cross-reference table");
  std::map<int, size_t> offsets;
  for (;;) {
    std::string_view look = in;
    const std::string_view word = regular(look);
    if (word == "trailer") {
      in = look;
      break;
    }
    int first = 0, count = 0;
    if (!nonNegativeInt(word, first) || !nonNegativeInt(regular(look), count))
      fail("a bad cross-reference subsection");
    // A standard entry takes 20 bytes, so a file of 1800 bytes cannot hold more than the 100
    // entries allowed here. A false count is refused before the loop starts.
    if (static_cast<size_t>(count) > all.size() / 18) fail("too many cross-references");
    in = look;
    for (int i = 0; i < count; ++i) {
      size_t offset = 0;
      int generation = 0;
      // Declarators are initialised from left to right, so the words come in file order: offset,
      // generation, kind. As arguments of a single call their order would not be fixed.
      const std::string_view o = regular(in), g = regular(in), kind = regular(in);
      if (!byteOffset(o, offset) || !nonNegativeInt(g, generation) || (kind != "n" && kind != "f"))
        fail("a bad cross-reference entry");
      // Free entries have no object to read, and number 0 is the head of the free list.
      if (kind == "n" && first + i > 0) offsets[first + i] = offset;
    }
  }
  trailer_ = parseValue(in);
  if (trailer_.kind != Value::Kind::Dict) fail("the trailer is no dictionary");

  // The objects; a stream's length may be an object of its own, read afterwards.
  struct Pending {
    // `data` is the offset of the first stream byte in the file. `length` is a copy because the
    // object it comes from is moved into objects_ before the length is used.
    int number;
    size_t data;
    Value length;
  };
  std::vector<Pending> streams;
  for (const auto& [number, offset] : offsets) {
    if (offset >= all.size()) fail("an object lies outside the file");
    std::string_view at = all.substr(offset);
    int n = 0, g = 0;
    // The words must be read in this order, which || guarantees. Comparing n with the table's
    // number catches an offset that leads to some other object.
    if (!nonNegativeInt(regular(at), n) || !nonNegativeInt(regular(at), g) ||
        regular(at) != "obj" || n != number)
      fail("object " + std::to_string(number) + " is not where the table says");
    Object object;
    object.value = parseValue(at);
    const std::string_view keyword = regular(at);
    if (keyword == "stream") {
      // The data starts right after one line end, CR LF or LF. Skipping white space in general
      // would eat stream bytes that happen to look like it.
      if (at.substr(0, 2) == "\r\n") {
        at.remove_prefix(2);
      } else if (!at.empty() && at.front() == '\n') {
        at.remove_prefix(1);
      } else {
        fail("a stream of object " + std::to_string(number) + " starts badly");
      }
      const Value* length = object.value.find("Length");
      if (!length) fail("a stream without a length");
      object.hasStream = true;
      streams.push_back({number, static_cast<size_t>(at.data() - all.data()), *length});
    } else if (keyword != "endobj") {
      fail("object " + std::to_string(number) + " does not end");
    }
    objects_.emplace(number, std::move(object));
  }
  // A second pass, because a length may refer to an object with a higher number, which was not yet
  // in objects_ when the stream was met.
  for (const Pending& p : streams) {
    const Value& length = resolve(p.length);
    long long size = -1;
    // The size is compared with the bytes left after the data start; adding it to p.data instead
    // could overflow.
    if (length.kind != Value::Kind::Token || !integerOf(length.text, size) || size < 0 ||
        static_cast<unsigned long long>(size) > all.size() - p.data)
      fail("a bad stream length in object " + std::to_string(p.number));
    objects_.at(p.number).stream = std::string(all.substr(p.data, static_cast<size_t>(size)));
  }

  const Value* root = trailer_.find("Root");
  if (!root) fail("no document catalog");
  const Value* tree = resolve(*root).find("Pages");
  if (!tree) fail("no page tree");
  // Runs after the streams are cut out, because a page is accepted only if its contents object has
  // a stream.
  readPages(resolve(*tree), nullptr, nullptr, 0);
  if (pages_.empty()) fail("no pages");
  // Values and streams own their text by now and no view into the file remains in use, so its
  // memory can be given back.
  bytes_.clear();
  bytes_.shrink_to_fit();
}

const Document::Object& Document::object(int number) const {
  auto it = objects_.find(number);
  if (it == objects_.end()) fail("object " + std::to_string(number) + " is missing");
  return it->second;
}

// Follows one step only: a reference that leads to another reference is an error, so the result is
// a direct value. It lives in objects_ or is the argument itself.
const Value& Document::resolve(const Value& value) const {
  if (value.kind != Value::Kind::Ref) return value;
  const Object& o = object(value.number);
  if (o.value.kind == Value::Kind::Ref) fail("a reference to a reference");
  return o.value;
}

// Resources and the media box may be given by a page's ancestors.
void Document::readPages(const Value& node, const Value* resources, const Value* mediaBox,
                         int depth) {
  if (depth > kMaxDepth) fail("a page tree too deep");
  if (node.kind != Value::Kind::Dict) fail("a page is no dictionary");
  // A node's own entry replaces the inherited one for itself and the nodes below it; the parent's
  // pointer is a separate copy and stays as it was.
  if (const Value* r = node.find("Resources")) resources = r;
  if (const Value* m = node.find("MediaBox")) mediaBox = m;
  const Value* type = node.find("Type");
  // A node without a Type, or with another one, is handled as a page.
  if (type && type->kind == Value::Kind::Name && type->text == "Pages") {
    const Value* kids = node.find("Kids");
    if (!kids) fail("a page tree node without kids");
    const Value& list = resolve(*kids);
    if (list.kind != Value::Kind::Array) fail("kids are no array");
    for (const Value& kid : list.items) {
      if (kid.kind != Value::Kind::Ref) fail("a kid is no reference");
      // Refusing a number seen before stops circular trees and keeps a page from being taken
      // twice.
      if (!visited_.insert(kid.number).second) fail("a page listed twice");
      readPages(resolve(kid), resources, mediaBox, depth + 1);
    }
    return;
  }
  const Value* contents = node.find("Contents");
  // The contents must be a reference to a single stream; an array of streams is refused, as
  // compose() makes one form from one stream.
  if (!contents || contents->kind != Value::Kind::Ref || !object(contents->number).hasStream)
    fail("a page without one content stream");
  if (!resources) fail("a page without resources");
  if (!mediaBox) fail("a page without a media box");
  const Value& box = resolve(*mediaBox);
  if (box.kind != Value::Kind::Array || box.items.size() != 4) fail("a bad media box");
  // With the edges as plain tokens the box holds no references, so compose() can write it without
  // renumbering.
  for (const Value& edge : box.items)
    if (edge.kind != Value::Kind::Token) fail("a bad media box");
  pages_.push_back(Page{contents->number, *resources, box});
}

namespace {

// Writes the objects of a composed document, numbering them as they are first needed.
class Writer {
 public:
  // Object numbers 1 to `reserved` are set aside for the objects the caller makes itself.
  explicit Writer(int reserved) : next_(reserved + 1) {}

  // Each reserved number should get its object through add(); finish() lists a number without one
  // as free.
  int reserve() { return next_++; }

  // The new number of a source object; it is copied (with the objects it uses) by copyPending.
  int numberOf(const Document& source, int number) {
    // The document is part of the key because two sources can use the same number for different
    // objects. The number is fixed before the object is copied, so objects that refer to each
    // other in a circle are queued once and the copying ends.
    auto [it, added] = numbers_.try_emplace({&source, number}, 0);
    if (added) {
      it->second = reserve();
      pending_.push_back({&source, number});
    }
    return it->second;
  }

  // The value with its references turned into the new numbers.
  Value renumbered(const Document& source, const Value& v) {
    Value out = v;
    renumber(source, out);
    return out;
  }

  // A null stream means no stream at all, while an empty string still writes a stream of length 0.
  // Both value and stream are copied.
  void add(int number, const Value& value, const std::string* stream = nullptr) {
    written_[number] = {value, stream ? *stream : std::string(), stream != nullptr};
  }

  void copyPending() {
    // Renumbering a copied object can queue further ones, so this goes on until the queue is
    // empty. The pair is copied out before pop_front() removes it.
    while (!pending_.empty()) {
      auto [source, number] = pending_.front();
      pending_.pop_front();
      const Document::Object& o = source->object(number);
      add(numbers_.at({source, number}), renumbered(*source, o.value),
          o.hasStream ? &o.stream : nullptr);
    }
  }

  std::string finish(int root, int info) {
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Zero stands for a number not written. It cannot be a real offset, since the header comes
    // before the first object.
    std::vector<size_t> offsets(static_cast<size_t>(next_), 0);
    for (const auto& [number, o] : written_) {
      offsets[static_cast<size_t>(number)] = out.size();
      out += std::to_string(number) + " 0 obj\n";
      writeValue(out, o.value);
      if (o.hasStream) {
        out += "\nstream\n";
        out += o.stream;
        out += "\nendstream";
      }
      out += "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(next_) + "\n0000000000 65535 f \n";
    char entry[32];
    for (int n = 1; n < next_; ++n) {
      const size_t at = offsets[static_cast<size_t>(n)];
      // An entry must be 20 bytes long: 10 digits, a blank, 5 digits, a blank, the letter, a blank
      // and the newline.
      std::snprintf(entry, sizeof entry, at ? "%010zu 00000 n \n" : "%010zu 65535 f \n", at);
      out += entry;
    }
    out += "trailer\n<<\n/Size " + std::to_string(next_) + "\n/Root " + std::to_string(root) +
           " 0 R\n/Info " + std::to_string(info) + " 0 R\n>>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return out;
  }

 private:
  void renumber(const Document& source, Value& v) {
    if (v.kind == Value::Kind::Ref) {
      v.number = numberOf(source, v.number);
      // finish() writes each object with generation 0, so a reference must not keep its source
      // generation.
      v.generation = 0;
    }
    // Reaches array items and dictionary values alike, as both are kept in items.
    for (Value& item : v.items) renumber(source, item);
  }

  struct Written {
    Value value;
    std::string stream;
    bool hasStream;
  };
  int next_;
  std::map<std::pair<const Document*, int>, int> numbers_;
  std::deque<std::pair<const Document*, int>> pending_;
  // Ordered by number, so the objects are written in rising order whatever the order of the add()
  // calls.
  std::map<int, Written> written_;
};

Value token(std::string text) {
  Value v;
  v.text = std::move(text);
  return v;
}
Value name(std::string text) {
  Value v;
  v.kind = Value::Kind::Name;
  v.text = std::move(text);
  return v;
}
Value ref(int number) {
  Value v;
  v.kind = Value::Kind::Ref;
  v.number = number;
  return v;
}
Value dict(std::vector<std::pair<std::string, Value>> entries) {
  Value v;
  v.kind = Value::Kind::Dict;
  for (auto& [key, value] : entries) {
    v.keys.push_back(key);
    v.items.push_back(std::move(value));
  }
  return v;
}
// Replaces an entry in place or appends it, so a key that occurred once is not doubled.
void set(Value& d, const std::string& key, Value value) {
  for (size_t i = 0; i < d.keys.size(); ++i)
    if (d.keys[i] == key) {
      d.items[i] = std::move(value);
      return;
    }
  d.keys.push_back(key);
  d.items.push_back(std::move(value));
}

// A text string as UTF-16BE with its byte order mark, in hexadecimal.
Value textString(const std::string& utf8) {
  static const char* hex = "0123456789ABCDEF";
  std::u16string units;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // A byte that starts no sequence, or a sequence cut off by the end of the text, becomes U+FFFD
    // and moves on by one byte.
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < utf8.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      n = 2;
    } else if ((c >> 4) == 0xE && i + 2 < utf8.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      n = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < utf8.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
      n = 4;
    }
    i += n;
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // Characters above U+FFFF take two units: U+1F600 less 0x10000 is 0xF600, whose upper part
      // 0x3D gives D83D and whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
    }
  }
  std::string text = "<FEFF";
  // Each unit gives four digits, highest first, so "A" alone comes out as <FEFF0041>.
  for (char16_t u : units)
    for (int shift = 12; shift >= 0; shift -= 4) text += hex[(u >> shift) & 0xF];
  text += '>';
  Value v;
  v.kind = Value::Kind::String;
  v.text = std::move(text);
  return v;
}

}  // namespace

std::string compose(const std::vector<ComposedPage>& pages, const std::string& title) {
  if (pages.empty() || pages.front().empty()) fail("nothing to compose");
  // These numbers are fixed in advance because pages name the tree as their parent before the tree
  // is written. Further objects start at 4.
  constexpr int kInfo = 1, kCatalog = 2, kTree = 3;
  Writer w(kTree);
  const Document& first = *pages.front().front().source;

  // Each source page once as a form: its content stream, drawn in its own resources.
  std::map<std::pair<const Document*, int>, int> forms;
  Value kids;
  kids.kind = Value::Kind::Array;
  for (const ComposedPage& page : pages) {
    if (page.empty()) fail("a page without layers");
    std::string content;
    Value xobjects = dict({});
    for (size_t i = 0; i < page.size(); ++i) {
      const Layer& layer = page[i];
      if (!layer.source || layer.page < 0 ||
          static_cast<size_t>(layer.page) >= layer.source->pages().size())
        fail("a layer names no page");
      // A source page used again, on this page or a later one, shares its form: a background under
      // 50 pages is stored once.
      auto [it, added] = forms.try_emplace({layer.source, layer.page}, 0);
      if (added) {
        const Document::Page& p = layer.source->pages()[static_cast<size_t>(layer.page)];
        const Document::Object& stream = layer.source->object(p.contents);
        Value form = dict({{"Type", name("XObject")},
                           {"Subtype", name("Form")},
                           {"BBox", p.mediaBox},
                           {"Resources", w.renumbered(*layer.source, p.resources)}});
        // The stream's own entries (its filter) go with it; its length is given directly.
        for (size_t k = 0; k < stream.value.keys.size(); ++k) {
          const std::string& key = stream.value.keys[k];
          if (key != "Length") set(form, key, w.renumbered(*layer.source, stream.value.items[k]));
        }
        set(form, "Length", token(std::to_string(stream.stream.size())));
        it->second = w.reserve();
        w.add(it->second, form, &stream.stream);
      }
      // Labels count from L0 on each page, which is enough because they are looked up in that
      // page's own resources.
      const std::string label = "L" + std::to_string(i);
      set(xobjects, label, ref(it->second));
      // q and Q save and restore the graphics state, so a layer cannot change how the next one is
      // drawn. Later layers cover earlier ones.
      content += "q /" + label + " Do Q\n";
    }
    // The first layer sets the paper size; the others are drawn at the same origin without
    // scaling.
    const Document::Page& size =
        page.front().source->pages()[static_cast<size_t>(page.front().page)];
    const int contentNumber = w.reserve();
    w.add(contentNumber, dict({{"Length", token(std::to_string(content.size()))}}), &content);
    const int pageNumber = w.reserve();
    w.add(pageNumber, dict({{"Type", name("Page")},
                            {"Parent", ref(kTree)},
                            {"MediaBox", size.mediaBox},
                            {"Resources", dict({{"XObject", xobjects}})},
                            {"Contents", ref(contentNumber)}}));
    kids.items.push_back(ref(pageNumber));
  }
  // Written after the loop, when the numbers of the pages are known.
  w.add(kTree, dict({{"Type", name("Pages")},
                     {"Kids", kids},
                     {"Count", token(std::to_string(pages.size()))}}));
  w.add(kCatalog, dict({{"Type", name("Catalog")}, {"Pages", ref(kTree)}}));

  // The first source's document information, under the new title.
  Value info = dict({});
  if (const Value* given = first.trailer().find("Info")) {
    const Value& source =
        given->kind == Value::Kind::Ref ? first.object(given->number).value : *given;
    // Other kinds are ignored, and the information then holds the title alone.
    if (source.kind == Value::Kind::Dict) info = w.renumbered(first, source);
  }
  set(info, "Title", textString(title));
  w.add(kInfo, info);
  // Has to follow the last renumbered() call, the one for the information included, and come
  // before finish(), which writes only objects that were added.
  w.copyPending();
  return w.finish(kCatalog, kInfo);
}

}  // namespace report::pdf
