#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace plat {

// Handle to an element of an XmlDocument. It stays valid while its document
// lives and the element is not removed. A default handle is invalid, and
// every operation on an invalid handle does nothing and finds nothing.
class XmlElement {
 public:
  XmlElement() = default;

  bool valid() const { return node_ != nullptr; }
  explicit operator bool() const { return valid(); }

  std::string name() const;
  // "" when the attribute is missing.
  std::string attribute(std::string_view name) const;
  bool hasAttribute(std::string_view name) const;
  // Changes the value in place, or appends the attribute after the others.
  void setAttribute(std::string_view name, std::string_view value);
  // False when there was no such attribute.
  bool removeAttribute(std::string_view name);

  // Child elements with that name, or all of them when name is empty. The
  // list is a snapshot, so removing children while looping over it is safe.
  std::vector<XmlElement> children(std::string_view name = {}) const;
  XmlElement firstChild(std::string_view name = {}) const;
  // Every element below this one with that name (any name when empty), at
  // any depth, in document order. A snapshot, like children().
  std::vector<XmlElement> descendants(std::string_view name = {}) const;
  XmlElement parent() const;

  // Appends a new last child element.
  XmlElement appendChild(std::string_view name);
  // Removes a direct child with everything below it; false if it is not one.
  // Handles to anything removed dangle: when removing from a descendants()
  // list, go from its back, or use removeDescendants.
  bool removeChild(XmlElement child);
  // Removes every element below this one with that name (any name when
  // empty), with everything below them. Returns how many were removed; a
  // match nested in another goes with it and is not counted.
  int removeDescendants(std::string_view name);

  friend bool operator==(XmlElement a, XmlElement b) { return a.node_ == b.node_; }

 private:
  friend class XmlDocument;
  explicit XmlElement(pugi::xml_node_struct* node) : node_(node) {}
  pugi::xml_node_struct* node_ = nullptr;
};

// <?xml version encoding standalone?>; an empty field is left out.
struct XmlDeclaration {
  std::string version = "1.0";
  std::string encoding;
  std::string standalone;
  friend bool operator==(const XmlDeclaration&, const XmlDeclaration&) = default;
};

// An XML document with one root element. Copies are deep.
class XmlDocument {
 public:
  struct ParseResult;

  // No root element yet.
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument& other);
  XmlDocument& operator=(const XmlDocument& other);
  XmlDocument(XmlDocument&& other) noexcept;
  XmlDocument& operator=(XmlDocument&& other) noexcept;

  // Deeper nesting is refused when parsing (with a log line): no document
  // of ours comes near it, and a hostile one must not exhaust the stack.
  static constexpr int kMaxDepth = 256;

  static XmlDocument create(std::string_view rootName);
  // UTF-8 text with exactly one root element; a declaration may only come
  // first and is kept in declaration(), not in the tree. Comments and
  // processing instructions are dropped.
  static ParseResult parse(std::string_view text);

  XmlElement root() const;

  // The declaration lives only in memory: toText never writes it.
  const std::optional<XmlDeclaration>& declaration() const { return declaration_; }
  void setDeclaration(std::optional<XmlDeclaration> declaration) { declaration_ = std::move(declaration); }

  // Indented with two spaces, one element per line, without a declaration.
  std::string toText() const;

 private:
  std::unique_ptr<pugi::xml_document> doc_;
  std::optional<XmlDeclaration> declaration_;
};

struct XmlDocument::ParseResult {
  bool ok = false;
  // Where and why parsing stopped, e.g. "offset 12: Start-end tags mismatch".
  std::string error;
  // Byte offset into the text of the fault; -1 when ok.
  long offset = -1;
  // Empty when ok is false.
  XmlDocument document;
};

}  // namespace plat
