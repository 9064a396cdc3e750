/*
 * Wraps pugixml so that callers work with elements and documents without seeing its types. An
 * XmlElement is a bare node pointer that its methods turn back into a pugixml node, and an
 * XmlDocument owns the tree those pointers lead into. Parsing loads the text, refuses some things
 * pugixml lets through, and moves the declaration out of the tree. Searches gather their finds in
 * lists before anything is removed, and both deep walks are loops, not recursion.
 */
#include "engine/xml.h"

#include <pugixml.hpp>

#include "engine/log.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace plat {

namespace {

pugi::xml_node wrap(pugi::xml_node_struct* node) { return pugi::xml_node(node); }

bool matches(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && (name.empty() || name == node.name());
}

// Depth-first in document order without recursion, so a deep document
// cannot exhaust the stack. visit(node, depth) returns false to stop.
template <typename Visit>
void walkElements(const pugi::xml_node& top, Visit visit) {
  pugi::xml_node node = top.first_child();
  // top counts as depth 0, so climbing back to it ends the walk before its own siblings are
  // reached. With a holding b and c under a document, a is visited at depth 1, b and c at 2, then
  // two climbs bring depth to 0.
  int depth = 1;
  while (node && depth > 0) {
    if (node.type() == pugi::node_element) {
      if (!visit(node, depth)) return;
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        ++depth;
        continue;
      }
    }
    while (depth > 0 && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (depth > 0) node = node.next_sibling();
  }
}

void collect(const pugi::xml_node& node, std::string_view name, std::vector<pugi::xml_node>& out) {
  walkElements(node, [&](const pugi::xml_node& element, int) {
    if (matches(element, name)) out.push_back(element);
    return true;
  });
}

// pugixml accepts a few things XML forbids; these would otherwise come back
// as a document that silently differs from the text.
struct Fault {
  std::ptrdiff_t offset;
  std::string what;
  bool tooDeep = false;
};

// The offset is that of the element's opening bracket, not of the repeated attribute.
std::optional<Fault> duplicateAttribute(const pugi::xml_node& node) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute()) {
      if (std::string_view(a.name()) == b.name()) {
        return Fault{node.offset_debug() - 1, std::string("Duplicate attribute '") + a.name() + "'"};
      }
    }
  }
  return std::nullopt;
}

std::optional<Fault> findTreeFault(const pugi::xml_document& doc) {
  std::optional<Fault> fault;
  walkElements(doc, [&](const pugi::xml_node& node, int depth) {
    // The root has depth 1, so 256 nested levels pass and the 257th is refused. Returning false at
    // a fault ends the walk, so the one reported belongs to the earliest faulty element in
    // document order.
    if (depth > XmlDocument::kMaxDepth) {
      fault = Fault{node.offset_debug() - 1,
                    "Elements nested deeper than " + std::to_string(XmlDocument::kMaxDepth) + " levels", true};
    } else {
      fault = duplicateAttribute(node);
    }
    return !fault;
  });
  return fault;
}

std::optional<Fault> findTopLevelFault(const pugi::xml_document& doc) {
  bool first = true;
  bool sawRoot = false;
  for (pugi::xml_node node : doc.children()) {
    // offset_debug points past the "<" or "<?".
    if (node.type() == pugi::node_declaration && !first) {
      return Fault{node.offset_debug() - 2, "XML declaration not at the start"};
    }
    if (node.type() == pugi::node_element) {
      if (sawRoot) return Fault{node.offset_debug() - 1, "More than one root element"};
      sawRoot = true;
    }
    first = false;
  }
  return std::nullopt;
}

}  // namespace

std::string XmlElement::name() const { return valid() ? wrap(node_).name() : std::string(); }

// pugixml wants a terminated string, which a string_view does not promise, hence the copy. A
// missing attribute and one with an empty value both give an empty string; hasAttribute tells them
// apart.
std::string XmlElement::attribute(std::string_view name) const {
  if (!valid()) return {};
  return wrap(node_).attribute(std::string(name).c_str()).value();
}

bool XmlElement::removeAttribute(std::string_view name) {
  return valid() && wrap(node_).remove_attribute(std::string(name).c_str());
}

bool XmlElement::hasAttribute(std::string_view name) const {
  return valid() && wrap(node_).attribute(std::string(name).c_str());
}

void XmlElement::setAttribute(std::string_view name, std::string_view value) {
  if (!valid()) return;
  const std::string key(name);
  pugi::xml_node node = wrap(node_);
  pugi::xml_attribute attr = node.attribute(key.c_str());
  if (!attr) attr = node.append_attribute(key.c_str());
  attr.set_value(std::string(value).c_str());
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const {
  std::vector<XmlElement> out;
  if (!valid()) return out;
  for (pugi::xml_node child : wrap(node_).children()) {
    if (matches(child, name)) out.push_back(XmlElement(child.internal_object()));
  }
  return out;
}

XmlElement XmlElement::firstChild(std::string_view name) const {
  if (!valid()) return {};
  for (pugi::xml_node child : wrap(node_).children()) {
    if (matches(child, name)) return XmlElement(child.internal_object());
  }
  return {};
}

std::vector<XmlElement> XmlElement::descendants(std::string_view name) const {
  std::vector<XmlElement> out;
  if (!valid()) return out;
  std::vector<pugi::xml_node> found;
  collect(wrap(node_), name, found);
  out.reserve(found.size());
  for (const pugi::xml_node& node : found) out.push_back(XmlElement(node.internal_object()));
  return out;
}

XmlElement XmlElement::parent() const {
  if (!valid()) return {};
  pugi::xml_node up = wrap(node_).parent();
  // The root's parent is pugixml's document node, which is not an element, so asking the root
  // gives an invalid handle.
  return up.type() == pugi::node_element ? XmlElement(up.internal_object()) : XmlElement();
}

XmlElement XmlElement::appendChild(std::string_view name) {
  if (!valid()) return {};
  return XmlElement(wrap(node_).append_child(std::string(name).c_str()).internal_object());
}

bool XmlElement::removeChild(XmlElement child) {
  // The parent check refuses grandchildren and elements of other documents. After a removal child
  // itself dangles too, though its valid() still says true.
  if (!valid() || !child.valid() || wrap(child.node_).parent() != wrap(node_)) return false;
  return wrap(node_).remove_child(wrap(child.node_));
}

int XmlElement::removeDescendants(std::string_view name) {
  if (!valid()) return 0;
  // Children of a removed element go with it, so its subtree is not entered.
  std::vector<pugi::xml_node> doomed;
  // Matches are only noted in this loop and removed afterwards, since removing one here would free
  // a node whose next sibling is still to be read. A match is not put on pending, so no doomed
  // element lies inside another. If an x holds a second x and a y beside it holds a third, the
  // count is 2.
  std::vector<pugi::xml_node> pending{wrap(node_)};
  while (!pending.empty()) {
    pugi::xml_node node = pending.back();
    pending.pop_back();
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (matches(child, name)) {
        doomed.push_back(child);
      } else {
        pending.push_back(child);
      }
    }
  }
  int count = 0;
  for (pugi::xml_node node : doomed) count += node.parent().remove_child(node) ? 1 : 0;
  return count;
}

XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}
XmlDocument::~XmlDocument() = default;

XmlDocument::XmlDocument(const XmlDocument& other)
    : doc_(std::make_unique<pugi::xml_document>()), declaration_(other.declaration_) {
  if (other.doc_) doc_->reset(*other.doc_);
}

XmlDocument& XmlDocument::operator=(const XmlDocument& other) {
  // Copies first and then moves the copy in, so a copy that throws leaves this document as it was.
  if (this != &other) *this = XmlDocument(other);
  return *this;
}

// The tree changes owner without being rebuilt, so element handles stay usable after a move. The
// source is left with a null doc_, which root() and toText() check for.
XmlDocument::XmlDocument(XmlDocument&& other) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept = default;

XmlDocument XmlDocument::create(std::string_view rootName) {
  XmlDocument doc;
  doc.doc_->append_child(std::string(rootName).c_str());
  return doc;
}

XmlDocument::ParseResult XmlDocument::parse(std::string_view text) {
  ParseResult result;
  XmlDocument& doc = result.document;
  // load_buffer copies the text, so the tree does not refer to the caller's buffer. Without
  // parse_declaration the declaration would not show up as a node. Naming UTF-8 turns off encoding
  // detection, so an encoding given in the declaration does not change how the bytes are read.
  const pugi::xml_parse_result parsed = doc.doc_->load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  auto fail = [&](std::ptrdiff_t offset, const std::string& what) {
    // pugixml may point one past the end of a text cut short inside a tag.
    result.offset = static_cast<long>(std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
    result.error = "offset " + std::to_string(result.offset) + ": " + what;
    doc.doc_->reset();
    return std::move(result);
  };
  if (!parsed) return fail(parsed.offset, parsed.description());
  if (!doc.doc_->document_element()) {
    return fail(static_cast<std::ptrdiff_t>(text.size()), "No document element found");
  }
  if (auto fault = findTopLevelFault(*doc.doc_)) return fail(fault->offset, fault->what);
  if (auto fault = findTreeFault(*doc.doc_)) {
    if (fault->tooDeep)
      Log::error("XML: " + fault->what + " at offset " + std::to_string(fault->offset) + "; rejected");
    return fail(fault->offset, fault->what);
  }
  // Keep the declaration beside the tree, so writing never repeats it.
  for (pugi::xml_node node = doc.doc_->first_child(); node;) {
    // Read first, because remove_child frees the node it comes from.
    pugi::xml_node next = node.next_sibling();
    if (node.type() == pugi::node_declaration) {
      XmlDeclaration declaration;
      declaration.version = node.attribute("version").value();
      declaration.encoding = node.attribute("encoding").value();
      declaration.standalone = node.attribute("standalone").value();
      doc.declaration_ = declaration;
      doc.doc_->remove_child(node);
    }
    node = next;
  }
  result.ok = true;
  return result;
}

XmlElement XmlDocument::root() const {
  if (!doc_) return {};
  return XmlElement(doc_->document_element().internal_object());
}

std::string XmlDocument::toText() const {
  if (!doc_) return {};
  std::ostringstream out;
  // With no declaration node in the tree pugixml would write a default one, which
  // format_no_declaration prevents.
  doc_->save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace plat
