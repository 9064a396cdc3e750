/*
 * Turns a piece catalogue in XML into shapes and precomputes for each the bit masks and shifts
 * that the placement and fit tests read. Text or a file is loaded into a document, readCatalogue
 * walks its elements, readPiece checks one piece, and Shape::make builds it and calls prepare. The
 * footprint is derived from the cells, so prepare has to run again after the cells change.
 * Problems in one piece travel back as text and cost only that piece, while a bad document, a
 * wrong root or an empty result fails the whole load.
 */
#include "rules/shape.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

#include <pugixml.hpp>

#include "rules/xml_input.h"

namespace varnel {

Shape Shape::make(std::string name, int weight, std::vector<Offset> cells) {
  Shape s;
  s.name = std::move(name);
  s.weight = weight;
  s.cells = std::move(cells);
  s.prepare();
  return s;
}

// Works in coordinates of the piece's bounding box, whose corner is (minRow, minCol) relative to
// the anchor. The footprint is built in a local and moved in at the end, so nothing from an
// earlier one survives, even when the piece is too large.
void Shape::prepare() {
  ShapeFootprint fp;
  fp.builtFrom = cells.size();
  // The anchor always takes part in the placement test, listed or not.
  int minR = 0, maxR = 0, minC = 0, maxC = 0;
  for (const Offset& o : cells) {
    minR = std::min(minR, o.row);
    maxR = std::max(maxR, o.row);
    minC = std::min(minC, o.col);
    maxC = std::max(maxC, o.col);
  }
  // Widened before subtracting, since offsets of shapes built by hand can be far enough apart to
  // overflow an int.
  const long long height = static_cast<long long>(maxR) - minR + 1;
  const long long width = static_cast<long long>(maxC) - minC + 1;
  // This must come before any bit is set: the row and bit indices below stay inside the grid only
  // for a box that fits it.
  if (height > GridBits::kSide || width > GridBits::kStride) {
    footprint = std::move(fp);  // stays invalid: fits nowhere
    return;
  }
  fp.valid = true;
  fp.minRow = minR;
  fp.minCol = minC;
  fp.height = static_cast<int>(height);
  fp.width = static_cast<int>(width);
  // The anchor's own place in the box, by which fitAnchors moves box corners to anchors. With the
  // topmost cell at row -1 and minCol 0, the anchor sits at box row 1, column 0.
  fp.anchorShift = GridBits::index(-minR, -minC);

  // A cell already in the mask is passed over, so the anchor added first and listed again counts
  // once.
  auto addPoint = [&](int r, int c) {
    const int bit = GridBits::index(r - minR, c - minC);
    if (fp.mask.test(bit)) return;
    fp.mask.set(bit);
    fp.rowBits[r - minR] |= static_cast<std::uint16_t>(1u << (c - minC));
  };
  addPoint(0, 0);
  for (const Offset& o : cells) addPoint(o.row, o.col);
  // Taken from the mask rather than from the cells, so each distinct cell gives one shift.
  fp.mask.forEach([&](int bit) { fp.shifts.push_back(bit); });

  // Columns where the box's left edge can stand without crossing the right side: width 3 gives
  // bits 0 to 13. Width 1 shifts by 16, which needs the unsigned int before narrowing.
  const std::uint16_t cornerCols = static_cast<std::uint16_t>((1u << (GridBits::kStride - fp.width + 1)) - 1);
  for (int r = 0; r + fp.height <= GridBits::kSide; ++r) fp.cornerGuard.setRow(r, cornerCols);
  footprint = std::move(fp);
}

namespace {

// A cell further than this from the anchor could not share a 16 x 16 box with it.
constexpr int kMaxOffset = GridBits::kSide - 1;
constexpr std::string_view kWhat = "piece catalogue";
// Each unit of weight is one pool entry; keep pools small.
constexpr int kMaxWeight = 1000;

bool isIdentifier(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

std::string pieceLabel(int index, std::string_view name) {
  std::string label = "piece " + std::to_string(index);
  if (!name.empty()) label += " '" + std::string(name) + "'";
  return label;
}

// One <piece>; nothing (with `problem` set) when any of its values is bad.
std::optional<Shape> readPiece(const pugi::xml_node& node, std::string& problem) {
  if (!node.attribute("name")) {
    problem = "missing attribute 'name'";
    return std::nullopt;
  }
  const std::string_view name = node.attribute("name").value();
  if (!isIdentifier(name)) {
    problem = "name must be letters, digits or '_' without spaces";
    return std::nullopt;
  }
  const auto weight = intAttribute(node, "weight", problem);
  if (!weight) return std::nullopt;
  if (*weight < 0 || *weight > kMaxWeight) {
    problem = "weight must be 0 to " + std::to_string(kMaxWeight) + ", got " + std::to_string(*weight);
    return std::nullopt;
  }

  std::vector<Offset> cells;
  for (const pugi::xml_node& cellNode : node.children()) {
    if (cellNode.type() != pugi::node_element) continue;
    // Counts from 0; every earlier cell was accepted, so the size is this one's index.
    const std::string cellLabel = "cell " + std::to_string(cells.size()) + ": ";
    if (std::string_view(cellNode.name()) != "cell") {
      problem = "unexpected element <" + std::string(cellNode.name()) + ">";
      return std::nullopt;
    }
    const auto row = intAttribute(cellNode, "row", problem);
    // The column is read only after a good row, so the row's message is not overwritten.
    const auto col = row ? intAttribute(cellNode, "col", problem) : std::nullopt;
    if (!row || !col) {
      problem = cellLabel + problem;
      return std::nullopt;
    }
    if (std::abs(*row) > kMaxOffset || std::abs(*col) > kMaxOffset) {
      problem = cellLabel + "offset out of range";
      return std::nullopt;
    }
    const Offset offset{*row, *col};
    // A repeated offset would fill nothing more but still score, as a move earns one point per
    // listed offset.
    if (std::find(cells.begin(), cells.end(), offset) != cells.end()) {
      problem = cellLabel + "duplicate cell (" + std::to_string(*row) + ", " + std::to_string(*col) + ")";
      return std::nullopt;
    }
    cells.push_back(offset);
  }
  // The anchor is tested like every other cell but is only filled when listed.
  if (std::find(cells.begin(), cells.end(), Offset{0, 0}) == cells.end()) {
    problem = "no anchor cell at row 0, col 0";
    return std::nullopt;
  }
  Shape shape = Shape::make(std::string(name), *weight, std::move(cells));
  // Offsets can each be in range and still span too much: rows -15 and 15 make a box 31 high.
  if (!shape.footprint.valid) {
    problem = "piece is larger than 16 x 16";
    return std::nullopt;
  }
  return shape;
}

// A bad piece is reported and left out; the others still load.
std::optional<std::vector<Shape>> readCatalogue(const pugi::xml_document& doc, const LoadReporter& report) {
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "pieces") {
    return report.fail("root element must be <pieces>, found <" + std::string(root.name()) + ">");
  }

  std::vector<Shape> shapes;
  std::set<std::string, std::less<>> names;
  int index = 0;
  for (const pugi::xml_node& node : root.children()) {
    if (node.type() != pugi::node_element) continue;
    // The index advances for skipped elements too, so a label gives the position among all child
    // elements, from 0.
    const std::string label = pieceLabel(index++, node.attribute("name").value());
    if (std::string_view(node.name()) != "piece") {
      report.note("unexpected element <" + std::string(node.name()) + "> in <pieces>; skipped");
      continue;
    }
    std::string problem;
    std::optional<Shape> shape = readPiece(node, problem);
    // The first piece with a name wins. Rejected pieces never enter the set, so a later valid one
    // may still use their name.
    if (shape && names.count(shape->name)) {
      problem = "duplicate name";
      shape.reset();
    }
    if (!shape) {
      report.note(label + ": " + problem + "; skipped");
      continue;
    }
    // Has to precede the move below, which takes the name out of the shape.
    names.insert(shape->name);
    shapes.push_back(std::move(*shape));
  }
  if (shapes.empty()) return report.fail("no usable <piece> elements");
  return shapes;
}

}  // namespace

std::optional<std::vector<Shape>> parseCatalogue(std::string_view xml, std::string* error, std::string_view source) {
  if (error) error->clear();
  const LoadReporter report{kWhat, source, error};
  pugi::xml_document doc;
  std::string problem;
  if (!loadXmlText(doc, xml, problem)) return report.fail(problem);
  return readCatalogue(doc, report);
}

std::optional<std::vector<Shape>> loadCatalogue(const std::filesystem::path& path, std::string* error) {
  if (error) error->clear();
  const std::string source = path.string();
  const LoadReporter report{kWhat, source, error};
  pugi::xml_document doc;
  std::string problem;
  if (!loadXmlFile(doc, path, problem)) return report.fail(problem);
  return readCatalogue(doc, report);
}

int findShapeByName(const std::vector<Shape>& shapes, std::string_view storedName) {
  std::string name(storedName);
  static constexpr std::string_view kClone = "(Clone)";
  // Searches from the start after each removal, so a marker formed by joining the remains goes
  // too: "Bar(Clo(Clone)ne)" ends as "Bar".
  for (std::size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone)) {
    name.erase(at, kClone.size());
  }
  // A name that was nothing but markers matches no shape, not even an unnamed one.
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (shapes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace varnel
