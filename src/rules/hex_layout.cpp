/*
 * Turns the XML description of the hexagonal board into two lists of diagonal walks. Both public
 * loaders clear the caller's error text, load the document and pass it to readLayout, which gets
 * each list from readWalks, one readWalk per element. Problems have two grades: a bad walk is
 * noted and dropped while reading goes on, but unreadable XML, a wrong root or a missing list ends
 * the load with no layout.
 */
#include "rules/hex_layout.h"

#include <array>
#include <utility>

#include "rules/grid_bits.h"
#include "rules/xml_input.h"

namespace varnel {

namespace {

constexpr std::string_view kWhat = "hex layout";

// One <walk>; nothing (with `problem` set) when a value is bad.
std::optional<RowColumnData> readWalk(const pugi::xml_node& node, std::string& problem) {
  if (std::string_view(node.name()) != "walk") {
    problem = "unexpected element <" + std::string(node.name()) + ">";
    return std::nullopt;
  }
  RowColumnData walk;
  // The pointers aim into the local walk above, so this table is of use only until that walk is
  // returned by value.
  const std::array<std::pair<const char*, int*>, 6> fields{{
      {"RowStartIndex", &walk.RowStartIndex},
      {"AddtoRow", &walk.AddtoRow},
      {"columnStartIndex", &walk.columnStartIndex},
      {"AddtoColumn", &walk.AddtoColumn},
      {"rowLastElement", &walk.rowLastElement},
      {"columnLastElement", &walk.columnLastElement},
  }};
  for (const auto& [name, target] : fields) {
    const auto value = intAttribute(node, name, problem);
    if (!value) return std::nullopt;
    *target = *value;
  }
  // A walk only ends by passing its bounds, so it has to move forwards.
  if (walk.AddtoRow < 0 || walk.AddtoColumn < 0 || (walk.AddtoRow == 0 && walk.AddtoColumn == 0)) {
    problem = "steps must be 0 or positive and not both 0";
    return std::nullopt;
  }
  // Grid indexes run from 0 to 15, so a start in row 16 is already refused.
  if (!GridBits::inGrid(walk.RowStartIndex, walk.columnStartIndex)) {
    problem = "start outside the board grid";
    return std::nullopt;
  }
  return walk;
}

// A bad walk is reported and left out, so its line is never found.
std::optional<std::vector<RowColumnData>> readWalks(const pugi::xml_node& root, const char* listName,
                                                    const LoadReporter& report) {
  const pugi::xml_node list = root.child(listName);
  if (!list) return report.fail(std::string("missing <") + listName + ">");
  std::vector<RowColumnData> walks;
  int index = 0;
  for (const pugi::xml_node& node : list.children()) {
    // Nodes that are not elements are passed over before the index moves, so labels count elements
    // from 0: the third is "walk 2" even when an earlier one was skipped.
    if (node.type() != pugi::node_element) continue;
    const std::string label = std::string(listName) + " walk " + std::to_string(index++);
    std::string problem;
    const auto walk = readWalk(node, problem);
    if (!walk) {
      report.note(label + ": " + problem + "; skipped");
      continue;
    }
    walks.push_back(*walk);
  }
  return walks;
}

std::optional<HexLayout> readLayout(const pugi::xml_document& doc, const LoadReporter& report) {
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "hexBoard") {
    return report.fail("root element must be <hexBoard>, found <" + std::string(root.name()) + ">");
  }
  HexLayout layout;
  // A missing first list ends the load before the second is looked at, so only one of them is
  // reported.
  auto first = readWalks(root, "column1List", report);
  if (!first) return std::nullopt;
  auto second = readWalks(root, "column2List", report);
  if (!second) return std::nullopt;
  layout.column1List = std::move(*first);
  layout.column2List = std::move(*second);
  return layout;
}

}  // namespace

std::optional<HexLayout> parseHexLayout(std::string_view xml, std::string* error, std::string_view source) {
  if (error) error->clear();
  const LoadReporter report{kWhat, source, error};
  pugi::xml_document doc;
  std::string problem;
  if (!loadXmlText(doc, xml, problem)) return report.fail(problem);
  return readLayout(doc, report);
}

std::optional<HexLayout> loadHexLayout(const std::filesystem::path& path, std::string* error) {
  if (error) error->clear();
  // path.string() returns a temporary; naming it keeps the text alive as long as the reporter that
  // receives it.
  const std::string source = path.string();
  const LoadReporter report{kWhat, source, error};
  pugi::xml_document doc;
  std::string problem;
  if (!loadXmlFile(doc, path, problem)) return report.fail(problem);
  return readLayout(doc, report);
}

}  // namespace varnel
