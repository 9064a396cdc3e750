/*
 * Checks the XML engine by parsing text into a document, walking and editing the tree through
 * element handles, and writing it back as text. Refused input is judged by the result's ok flag,
 * error text and offset, accepted input by the tree it gives or the text that tree writes. A
 * handle that refers to no element tests as false, which is how failed lookups are checked. The
 * tree tests share a small fixture document whose n attributes number the elements, and names()
 * turns lists of handles into short strings that show identity and order at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/xml.h"

using namespace plat;

namespace {

// Joins each element's tag and its n attribute, so a block with n="1" becomes "block1" and an
// element without n keeps just its tag.
std::vector<std::string> names(const std::vector<XmlElement>& elements) {
  std::vector<std::string> out;
  for (const XmlElement& e : elements) out.push_back(e.name() + (e.hasAttribute("n") ? e.attribute("n") : ""));
  return out;
}

TEST(XmlParse, KeepsTheDeclarationBesideTheTreeAndNeverWritesIt) {
  auto parsed = XmlDocument::parse(
      "<?xml version=\"1.0\" encoding=\"utf-16\" standalone=\"no\"?>\n"
      "<resources><currentScore score=\"12\" /><block row=\"3\" col=\"2\"><image id=\"1\" /></block></resources>");
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.offset, -1);
  const XmlDocument& doc = parsed.document;
  ASSERT_TRUE(doc.declaration());
  EXPECT_EQ(*doc.declaration(), (XmlDeclaration{"1.0", "utf-16", "no"}));
  EXPECT_EQ(doc.root().name(), "resources");
  EXPECT_EQ(doc.root().firstChild("block").firstChild("image").attribute("id"), "1");

  const std::string text = doc.toText();
  EXPECT_EQ(text.find("<?xml"), std::string::npos) << text;
  // The text in the UTF-8 buffer is read as UTF-8, whatever the declaration says.
  auto again = XmlDocument::parse(text);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_FALSE(again.document.declaration());
  // Writing, reading and writing again must give the same text, so repeated saves do not drift.
  EXPECT_EQ(again.document.toText(), text);

  auto plain = XmlDocument::parse("<resources/>");
  ASSERT_TRUE(plain.ok);
  EXPECT_FALSE(plain.document.declaration());
}

TEST(XmlParse, RejectsWhatIsNotOneWellFormedDocument) {
  struct Case {
    const char* text;
    long offset;  // -1: anywhere inside the text
  };
  // A given offset pins down what the parser blames: the second root of "<a/><b/>" starts at 4,
  // the element with the repeated x starts at 3, and the two tags cut off inside an attribute
  // report the end of the text, 8 and 4.
  const std::vector<Case> cases = {
      {"", 0},
      {"   \n", -1},
      {"not xml at all", -1},
      {"<resources>", -1},
      {"<resources><block></resources>", -1},
      {"<resources score=12/>", -1},
      {"<a/><b/>", 4},
      {"<a/><?xml version=\"1.0\"?>", 4},
      {"<a><b x=\"1\" y=\"2\" x=\"3\"/></a>", 3},
      {"<x2e vsm", 8},
      {"<a b", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = XmlDocument::parse(c.text);
    EXPECT_FALSE(parsed.ok);
    // A failed parse hands back a document without a root, so no half-built tree reaches the
    // caller.
    EXPECT_FALSE(parsed.document.root());
    EXPECT_EQ(parsed.document.toText(), "");
    ASSERT_GE(parsed.offset, 0);
    // The offset may equal the length, because input that ends too early is reported at its end.
    EXPECT_LE(parsed.offset, static_cast<long>(std::string(c.text).size()));
    if (c.offset >= 0) {
      EXPECT_EQ(parsed.offset, c.offset);
    }
    // With start position 0, rfind can match only at the front, so this is a starts-with test:
    // offset 4 needs an error beginning "offset 4: ".
    EXPECT_EQ(parsed.error.rfind("offset " + std::to_string(parsed.offset) + ": ", 0), 0u) << parsed.error;
    EXPECT_GT(parsed.error.size(), std::string("offset 0: ").size()) << parsed.error;
  }
}

// The depth counts the root: nested(3, "x") gives "<resources><a><a>x</a></a></resources>". The
// second loop runs down to 0 so that the root, opened first, is closed last.
std::string nested(int depth, const std::string& innermost = "") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += i == 0 ? "<resources>" : "<a>";
  text += innermost;
  for (int i = depth - 1; i >= 0; --i) text += i == 0 ? "</resources>" : "</a>";
  return text;
}

// A stored game nested tens of thousands deep once overflowed the stack.
TEST(XmlParse, DepthIsBoundedAndNeverWalkedByRecursion) {
  struct Case {
    int depth;
    bool ok;
  };
  // The limit itself must pass and one level more must fail, which catches an off-by-one. The far
  // larger depths must be refused at the very same offset.
  const std::vector<Case> cases = {
      {1, true}, {XmlDocument::kMaxDepth, true}, {XmlDocument::kMaxDepth + 1, false}, {11000, false}, {37500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // Made anew for each case, so a message logged for one depth cannot satisfy the check for the
    // next.
    LogCapture log;
    auto parsed = XmlDocument::parse(nested(c.depth));
    EXPECT_EQ(parsed.ok, c.ok) << parsed.error;
    EXPECT_EQ(log.contains("nested deeper than"), !c.ok);
    if (c.ok) {
      // The root is named resources, so one of the levels is not an "a".
      EXPECT_EQ(static_cast<int>(parsed.document.root().descendants("a").size()), c.depth - 1);
    } else {
      // The first element past the limit is where it stopped.
      const long expected = static_cast<long>(std::string("<resources>").size()) + 3L * (XmlDocument::kMaxDepth - 1);
      // With a limit of 3, for example, the text opens "<resources><a><a><a>" and the refused tag
      // starts at 11 + 3 * 2 = 17.
      EXPECT_EQ(parsed.offset, expected);
    }
  }
  // The duplicate check still reaches the deepest level and the siblings after it.
  EXPECT_FALSE(XmlDocument::parse(nested(XmlDocument::kMaxDepth - 1, "<b x=\"1\" x=\"2\"/>")).ok);
  // The faulty <e> comes after two closed siblings and starts at 21: 3 characters for <r>, 11 for
  // the <a> subtree, 4 for <c/> and 3 for <d>.
  auto siblings = XmlDocument::parse("<r><a><b/></a><c/><d><e y=\"1\" y=\"1\"/></d></r>");
  EXPECT_FALSE(siblings.ok);
  EXPECT_EQ(siblings.offset, 21);
  // A match is followed by the matches nested in it before any later sibling, and matches below an
  // element of another name are found too.
  auto order = XmlDocument::parse("<r><a n=\"1\"><a n=\"2\"/></a><b><a n=\"3\"/></b><a n=\"4\"/></r>");
  ASSERT_TRUE(order.ok);
  EXPECT_EQ(names(order.document.root().descendants("a")), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
}

TEST(XmlWrite, IndentsTwoSpacesAndEscapesValuesThatComeBackExactly) {
  XmlDocument doc = XmlDocument::create("resources");
  doc.setDeclaration(XmlDeclaration{"1.0", "UTF-16", "no"});
  XmlElement block = doc.root().appendChild("block");
  block.setAttribute("row", "3");
  block.setAttribute("col", "2");
  block.appendChild("image").setAttribute("id", "0");
  EXPECT_EQ(doc.toText(),
            "<resources>\n"
            "  <block row=\"3\" col=\"2\">\n"
            "    <image id=\"0\" />\n"
            "  </block>\n"
            "</resources>\n");

  // A standard XML reader turns a raw newline or tab inside an attribute value into a space, so
  // these two test the writer as much as the quotes and angle brackets do.
  const std::string awkward = "a<b>&\"c\" 'd' \xc3\xa9\n\ttab";
  doc.root().appendChild("suggestedObject1").setAttribute("objectName", awkward);
  auto parsed = XmlDocument::parse(doc.toText());
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.document.root().firstChild("suggestedObject1").attribute("objectName"), awkward);
}

TEST(XmlEdit, AttributesKeepTheirOrderWhenChangedAndCanBeRemoved) {
  XmlDocument doc = XmlDocument::create("resources");
  XmlElement e = doc.root().appendChild("bomb");
  e.setAttribute("row", "1");
  e.setAttribute("col", "2");
  e.setAttribute("number", "7");
  // row already exists, so its new value takes the old place at the front instead of moving to the
  // end.
  e.setAttribute("row", "5");
  EXPECT_EQ(doc.toText(), "<resources>\n  <bomb row=\"5\" col=\"2\" number=\"7\" />\n</resources>\n");

  EXPECT_TRUE(e.removeAttribute("col"));
  EXPECT_FALSE(e.removeAttribute("col"));
  EXPECT_FALSE(e.hasAttribute("col"));
  EXPECT_EQ(e.attribute("col"), "");
  e.setAttribute("empty", "");
  // An attribute with nothing in it still exists and is written out, so hasAttribute, not the
  // value, tells it from a missing one.
  EXPECT_TRUE(e.hasAttribute("empty"));
  EXPECT_EQ(doc.toText(), "<resources>\n  <bomb row=\"5\" number=\"7\" empty=\"\" />\n</resources>\n");
}

// Each test gets its own freshly parsed tree, so removals in one test do not reach another.
class XmlTreeTest : public ::testing::Test {
 protected:
  // resources > block1(image), bomb2, block3(bomb4 > bomb5), text is ignored.
  XmlDocument doc = XmlDocument::parse(
                        "<resources>"
                        "<block n=\"1\"><image n=\"1\"/></block>"
                        "<bomb n=\"2\"/>"
                        "<block n=\"3\">text<bomb n=\"4\"><bomb n=\"5\"/></bomb></block>"
                        "</resources>")
                        .document;
  // Must stay declared after doc: members are initialised in declaration order, and this handle is
  // taken from that document.
  XmlElement root = doc.root();
};

TEST_F(XmlTreeTest, FindsChildrenAndDescendantsInDocumentOrder) {
  ASSERT_TRUE(root);
  EXPECT_EQ(names(root.children("block")), (std::vector<std::string>{"block1", "block3"}));
  EXPECT_EQ(names(root.children()), (std::vector<std::string>{"block1", "bomb2", "block3"}));
  // image1 is a grandchild of the root, and children() looks only one level down.
  EXPECT_TRUE(root.children("image").empty());
  EXPECT_EQ(names(root.descendants("bomb")), (std::vector<std::string>{"bomb2", "bomb4", "bomb5"}));
  EXPECT_EQ(names(root.descendants()),
            (std::vector<std::string>{"block1", "image1", "bomb2", "block3", "bomb4", "bomb5"}));
  EXPECT_EQ(root.firstChild("block").attribute("n"), "1");
  EXPECT_EQ(root.firstChild().name(), "block");
  EXPECT_FALSE(root.firstChild("missing"));

  // The last match is bomb5, so the parents going up are bomb4, block3 and the root.
  XmlElement deepest = root.descendants("bomb").back();
  EXPECT_EQ(deepest.parent().parent(), root.children("block")[1]);
  EXPECT_EQ(deepest.parent().parent().parent(), root);
  EXPECT_FALSE(root.parent());
}

TEST_F(XmlTreeTest, RemovesOnlyDirectChildrenWithEverythingBelowThem) {
  // The list holds bomb2, bomb4 and bomb5, so bombs[1] is a child of block3.
  std::vector<XmlElement> bombs = root.descendants("bomb");
  // Not a child of the root: refused, nothing changes.
  EXPECT_FALSE(root.removeChild(bombs[1]));
  EXPECT_FALSE(root.removeChild(XmlElement()));
  EXPECT_EQ(root.descendants("bomb").size(), 3u);

  // From the back of a descendants() list every handle is still live when
  // its turn comes: a nested bomb goes before its parent.
  for (auto it = bombs.rbegin(); it != bombs.rend(); ++it) EXPECT_TRUE(it->parent().removeChild(*it));
  EXPECT_TRUE(root.descendants("bomb").empty());
  EXPECT_EQ(names(root.descendants()), (std::vector<std::string>{"block1", "image1", "block3"}));

  // The snapshot from children() stays usable while removing.
  for (XmlElement block : root.children("block")) EXPECT_TRUE(root.removeChild(block));
  EXPECT_TRUE(root.children().empty());
  EXPECT_EQ(doc.toText(), "<resources />\n");
}

TEST_F(XmlTreeTest, RemoveDescendantsTakesNestedMatchesWithTheirParent) {
  // bomb5 sits inside bomb4 and goes with it: two elements named.
  EXPECT_EQ(root.removeDescendants("bomb"), 2);
  EXPECT_TRUE(root.descendants("bomb").empty());
  EXPECT_EQ(names(root.descendants()), (std::vector<std::string>{"block1", "image1", "block3"}));
  EXPECT_EQ(root.removeDescendants("bomb"), 0);
  // Three elements remain: block1 with image1 inside it, and block3. The result is 2 because
  // image1 leaves with block1 and is not counted itself.
  EXPECT_EQ(root.removeDescendants(""), 2);
  EXPECT_EQ(doc.toText(), "<resources />\n");
}

TEST_F(XmlTreeTest, CopiesAreDeepAndInvalidHandlesAreHarmless) {
  doc.setDeclaration(XmlDeclaration{"1.0", "UTF-16", "no"});
  XmlDocument copy = doc;
  copy.root().firstChild("block").setAttribute("n", "changed");
  copy.root().appendChild("extra");
  // root still refers to the tree in doc, so edits made through the copy must not show here.
  EXPECT_EQ(root.firstChild("block").attribute("n"), "1");
  EXPECT_FALSE(root.firstChild("extra"));
  EXPECT_EQ(copy.declaration(), doc.declaration());

  XmlDocument moved = std::move(copy);
  EXPECT_EQ(moved.root().firstChild("block").attribute("n"), "changed");

  // A default-made handle refers to no element: reads give empty results, setAttribute does
  // nothing and appendChild returns another invalid handle.
  XmlElement none;
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(none.name(), "");
  EXPECT_EQ(none.attribute("n"), "");
  none.setAttribute("n", "1");
  EXPECT_FALSE(none.hasAttribute("n"));
  EXPECT_FALSE(none.appendChild("x"));
  EXPECT_TRUE(none.children().empty());
  EXPECT_TRUE(none.descendants().empty());

  XmlDocument empty;
  EXPECT_FALSE(empty.root());
  EXPECT_EQ(empty.toText(), "");
}

}  // namespace
