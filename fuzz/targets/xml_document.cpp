// The saved game document as the game parses it: any bytes either fail
// with an offset inside the text, or give a tree whose written form reads
// back to the same text.
#include "engine/xml.h"
#include "targets/fuzz_input.h"

VARNEL_FUZZ_ENTRY {
  using namespace varnel::fuzz;
  quietLog();
  const std::string_view input = text(data, size);
  auto parsed = plat::XmlDocument::parse(input);
  if (!parsed.ok) {
    require(parsed.offset >= 0 && size_t(parsed.offset) <= size, "a fault offset outside the text");
    require(!parsed.document.root(), "a failed parse left a tree");
    return 0;
  }
  const plat::XmlDocument& doc = parsed.document;
  for (plat::XmlElement e : doc.root().descendants()) {
    (void)e.attribute("score");
    (void)e.firstChild("image").attribute("id");
    require(e.parent().valid(), "a descendant without a parent");
  }
  const std::string written = doc.toText();
  auto again = plat::XmlDocument::parse(written);
  require(again.ok, "the written document does not parse");
  require(again.document.toText() == written, "writing is not stable");
  plat::XmlDocument copy = doc;
  require(copy.toText() == written, "a copy differs");
  copy.root().removeDescendants("block");
  return 0;
}
