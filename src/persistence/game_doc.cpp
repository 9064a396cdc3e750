/*
 * Builds, edits and reads the XML document through element handles, so a write to a returned
 * element changes the document itself. fresh lays down the named children; the cell and bomb
 * functions find or add elements by their row and col text, and the tray and score functions reach
 * theirs through fixed. Numbers are checked as text when read back, and unusable text gives
 * nothing rather than a guess.
 */
#include "persistence/game_doc.h"

#include <algorithm>

#include <array>
#include <string>

#include "rules/xml_input.h"

namespace varnel::gamedoc {

using plat::XmlDocument;
using plat::XmlElement;

XmlDocument fresh() {
  XmlDocument doc = XmlDocument::create("resources");
  doc.setDeclaration(plat::XmlDeclaration{"1.0", "UTF-16", "no"});
  XmlElement root = doc.root();
  root.appendChild("totalScore").setAttribute("score", "");
  // The text "0" lets score() answer 0 for a new document; an empty text, as the other children
  // get, would read as nothing.
  root.appendChild("currentScore").setAttribute("score", "0");
  root.appendChild("timerValue").setAttribute("time", "");
  root.appendChild("currentMode").setAttribute("modeId", "");
  root.appendChild("suggestedObject1").setAttribute("objectName", "");
  root.appendChild("suggestedObject2").setAttribute("objectName", "");
  root.appendChild("suggestedObject3").setAttribute("objectName", "");
  return doc;
}

// Compares text, not numbers: a stored row of "03" does not match row 3. The first match in
// document order wins.
XmlElement findCell(const XmlDocument& doc, int row, int col) {
  const std::string r = std::to_string(row), c = std::to_string(col);
  for (XmlElement e : doc.root().children("block"))
    if (e.attribute("row") == r && e.attribute("col") == c) return e;
  return {};
}

XmlElement writeCell(XmlDocument& doc, int row, int col, int id) {
  XmlElement root = doc.root();
  if (!root) return {};
  XmlElement e = findCell(doc, row, col);
  // An existing block is changed in place, so it keeps its position and its other attributes; the
  // image child is made only when missing.
  if (e) {
    XmlElement image = e.firstChild("image");
    if (!image) image = e.appendChild("image");
    image.setAttribute("id", std::to_string(id));
    return e;
  }
  // Reached only when the search found no block, which appendCell relies on: it would add a second
  // one for the same cell.
  return appendCell(doc, row, col, id);
}

XmlElement appendCell(XmlDocument& doc, int row, int col, int id) {
  XmlElement root = doc.root();
  if (!root) return {};
  XmlElement e = root.appendChild("block");
  e.setAttribute("row", std::to_string(row));
  e.setAttribute("col", std::to_string(col));
  e.appendChild("image").setAttribute("id", std::to_string(id));
  return e;
}

XmlElement writeBomb(XmlDocument& doc, int row, int col, int number) {
  XmlElement root = doc.root();
  if (!root) return {};
  const std::string r = std::to_string(row), c = std::to_string(col);
  // A bomb already on the cell only gets the new number, so repeated writes do not pile up
  // elements.
  for (XmlElement e : root.children("bomb")) {
    if (e.attribute("row") == r && e.attribute("col") == c) {
      e.setAttribute("number", std::to_string(number));
      return e;
    }
  }
  XmlElement e = root.appendChild("bomb");
  e.setAttribute("row", r);
  e.setAttribute("col", c);
  e.setAttribute("number", std::to_string(number));
  return e;
}

void removeBomb(XmlDocument& doc, int row, int col) {
  XmlElement root = doc.root();
  const std::string r = std::to_string(row), c = std::to_string(col);
  for (XmlElement e : root.children("bomb"))
    if (e.attribute("row") == r && e.attribute("col") == c) root.removeChild(e);
}

void removeAllBombs(XmlDocument& doc) { doc.root().removeDescendants("bomb"); }

XmlElement fixed(const XmlDocument& doc, const char* name) { return doc.root().firstChild(name); }

void setTrayNames(XmlDocument& doc, const std::string& a, const std::string& b, const std::string& c) {
  const std::array<const std::string*, 3> names{&a, &b, &c};
  const char* keys[] = {"suggestedObject1", "suggestedObject2", "suggestedObject3"};
  for (int i = 0; i < 3; ++i) {
    XmlElement e = fixed(doc, keys[i]);
    // A document that lacks the tray child gets it here, so the name is not lost.
    if (!e) e = doc.root().appendChild(keys[i]);
    e.setAttribute("objectName", *names[size_t(i)]);
  }
}

std::string trayName(const XmlDocument& doc, int slot) {
  const char* keys[] = {"suggestedObject1", "suggestedObject2", "suggestedObject3"};
  // A slot out of range gives the same empty text as a slot without a name.
  if (slot < 0 || slot > 2) return {};
  return fixed(doc, keys[slot]).attribute("objectName");
}

std::optional<int> score(const plat::XmlDocument& doc) {
  const std::string text = fixed(doc, "currentScore").attribute("score");
  // A lone sign is no number: for "-" i is 1, equals the size, and nothing is returned.
  std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // Growth stops at 2^40, so digits of any length cannot overflow: ten times that still fits.
    // "99999999999999" is held here and then clamped to 2147483647.
    value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 40);
  }
  // A negative score is still a number: "-5" is clamped to 0 below and does not read as nothing.
  if (text[0] == '-') value = -value;
  return static_cast<int>(std::clamp<long long>(value, 0, 2147483647LL));
}

void setBestBefore(XmlDocument& doc, int best) {
  // A negative best is stored as 0, because bestBefore would report a minus sign as damage.
  fixed(doc, "currentScore").setAttribute("bestBefore", std::to_string(std::max(best, 0)));
}

std::optional<int> bestBefore(const XmlDocument& doc, bool* damaged) {
  XmlElement e = fixed(doc, "currentScore");
  if (damaged) *damaged = false;
  if (!e.hasAttribute("bestBefore")) return std::nullopt;
  const std::string text = e.attribute("bestBefore");
  // Ten digits are enough for the largest int and keep stoll from throwing. "2147483648" passes
  // here and fails the range test below; an empty text or "-1" becomes -1 and is reported as
  // damaged.
  const bool digits = !text.empty() && text.size() <= 10 &&
                      std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  const long long value = digits ? std::stoll(text) : -1;
  if (value < 0 || value > 2147483647LL) {
    if (damaged) *damaged = true;
    return std::nullopt;
  }
  return static_cast<int>(value);
}

void setTrayColour(XmlDocument& doc, int slot, int colour) {
  const char* keys[] = {"suggestedObject1", "suggestedObject2", "suggestedObject3"};
  if (slot < 0 || slot > 2) return;
  XmlElement e = fixed(doc, keys[slot]);
  if (!e) e = doc.root().appendChild(keys[slot]);
  // The attribute is removed instead of holding -1, which trayColour would report as a problem.
  if (colour < 0)
    e.removeAttribute("colour");
  else
    e.setAttribute("colour", std::to_string(colour));
}

std::optional<int> trayColour(const XmlDocument& doc, int slot, std::string* problem) {
  const char* keys[] = {"suggestedObject1", "suggestedObject2", "suggestedObject3"};
  if (slot < 0 || slot > 2) return std::nullopt;
  XmlElement e = fixed(doc, keys[slot]);
  if (!e || !e.hasAttribute("colour")) return std::nullopt;
  const std::string text = e.attribute("colour");
  auto v = parseIntText(text);
  if (!v || *v < 0 || *v > 5) {
    if (problem) *problem = "Stored tray colour '" + text + "' is not 0..5; the piece gets a new one";
    return std::nullopt;
  }
  return v;
}

}  // namespace varnel::gamedoc
