#pragma once
#include <optional>
#include <string>

#include "engine/xml.h"

namespace varnel {

// The saved game document: root "resources" with seven fixed children, then
// one "block" element per cell written so far. Its text is also the unit of
// undo and of the stored game.
namespace gamedoc {

plat::XmlDocument fresh();

// Sets the gem id of the cell's block element, appending the element when
// the cell has none yet. Never removes an element.
plat::XmlElement writeCell(plat::XmlDocument& doc, int row, int col, int id);
// Appends the cell's block element without looking for one: for a document
// being written whole, cell by cell, where a search per cell would make a
// board's writing quadratic.
plat::XmlElement appendCell(plat::XmlDocument& doc, int row, int col, int id);
// The block element of (row, col), matched by attribute text, or invalid.
plat::XmlElement findCell(const plat::XmlDocument& doc, int row, int col);

plat::XmlElement writeBomb(plat::XmlDocument& doc, int row, int col, int number);
void removeBomb(plat::XmlDocument& doc, int row, int col);
// Every bomb element at any depth below the root.
void removeAllBombs(plat::XmlDocument& doc);

// The fixed children by name ("currentScore", "suggestedObject1", ...).
plat::XmlElement fixed(const plat::XmlDocument& doc, const char* name);
void setTrayNames(plat::XmlDocument& doc, const std::string& a, const std::string& b, const std::string& c);
std::string trayName(const plat::XmlDocument& doc, int slot);  // slot 0..2
// The stored score: a whole number held to 0 .. the largest int (a score
// past it stops there instead of wrapping); nothing for other text.
std::optional<int> score(const plat::XmlDocument& doc);
// A tray piece's colour (0..5) in a "colour" attribute beside its name,
// which builds without it ignore. -1 clears it (an empty slot).
void setTrayColour(plat::XmlDocument& doc, int slot, int colour);
// Nothing when the slot has no colour stored; a colour that is not 0..5 is
// read as none, and `problem` (when given) says so.
std::optional<int> trayColour(const plat::XmlDocument& doc, int slot, std::string* problem = nullptr);
// The mode's best when the game began, a "bestBefore" attribute beside the
// score, which builds without it ignore. Nothing when there is none or it
// is not a whole number from 0 on; `damaged` tells the two apart.
void setBestBefore(plat::XmlDocument& doc, int best);
std::optional<int> bestBefore(const plat::XmlDocument& doc, bool* damaged = nullptr);

}  // namespace gamedoc
}  // namespace varnel
