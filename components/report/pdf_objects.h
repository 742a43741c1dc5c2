#pragma once
// The objects of a PDF document as our PDF writer (QPdfWriter) makes it: one revision with a
// classic cross-reference table and no object streams. Pages of such documents are put
// together into new documents without drawing them again: each source page becomes a form that
// the new page draws, one over the other.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace report::pdf {

// One PDF value; dictionaries keep their keys in order.
struct Value {
  enum class Kind { Token, Name, String, Array, Dict, Ref };
  Kind kind = Kind::Token;
  std::string text;               // Token: a number, true, false or null; Name: without "/";
                                  // String: as written, with its delimiters
  std::vector<Value> items;       // Array items, or Dict values
  std::vector<std::string> keys;  // Dict keys (without "/"), one per item
  int number = 0;                 // Ref
  int generation = 0;             // Ref

  // A dictionary's entry, or nullptr.
  const Value* find(std::string_view key) const;
  bool isInteger() const;
};

// Parses one value from the front of `text` (and moves past it); platform::Error 5 when the
// text holds none.
Value parseValue(std::string_view& text);
// Appends the value in PDF syntax.
void writeValue(std::string& out, const Value& value);

class Document {
 public:
  struct Object {
    Value value;
    bool hasStream = false;
    std::string stream;  // still encoded
  };
  struct Page {
    int contents = 0;  // the object number of its one content stream
    Value resources;   // a dictionary or a reference to one
    Value mediaBox;    // [x0 y0 x1 y1]
  };

  // Reads the document; platform::Error 5 saying what is wrong when it is not one PDF of the
  // kind above.
  explicit Document(std::string bytes);

  const Object& object(int number) const;  // platform::Error 5 when there is none
  const Value& trailer() const { return trailer_; }
  const std::vector<Page>& pages() const { return pages_; }

 private:
  void readPages(const Value& node, const Value* resources, const Value* mediaBox, int depth);
  const Value& resolve(const Value& value) const;

  std::string bytes_;
  std::map<int, Object> objects_;
  Value trailer_;
  std::vector<Page> pages_;
  std::set<int> visited_;
};

// A page of a composed document: pages of source documents drawn one over the other, the first
// giving the page its size.
struct Layer {
  const Document* source = nullptr;
  int page = 0;  // from 0
};
using ComposedPage = std::vector<Layer>;

// A new document of the pages, titled `title`; its other document information (creator,
// producer, date) is the first source's. Only the objects the pages use are written.
std::string compose(const std::vector<ComposedPage>& pages, const std::string& title);

}  // namespace report::pdf
