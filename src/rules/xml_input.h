#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace varnel {

// Shared pieces of the data-file loaders: strict numbers and readable errors.

// Whole text as a decimal int (optional sign, surrounding blanks allowed);
// nothing for empty text, trailing junk or overflow.
std::optional<int> parseIntText(std::string_view text);

// Required integer attribute; on failure `problem` says what is wrong.
std::optional<int> intAttribute(const pugi::xml_node& node, const char* name, std::string& problem);

// Parses a file or a text; on failure `problem` says why.
bool loadXmlFile(pugi::xml_document& doc, const std::filesystem::path& path, std::string& problem);
bool loadXmlText(pugi::xml_document& doc, std::string_view text, std::string& problem);

// Logs "<what>: <source>: <text>" as an error and appends "<source>: <text>"
// to *out when given, one problem per line. fail() returns nullopt so loaders
// can `return report.fail(...)`; note() is for an entry that is skipped while
// the rest of the file still loads.
struct LoadReporter {
  std::string_view what;
  std::string_view source;
  std::string* out;
  void note(const std::string& text) const;
  std::nullopt_t fail(const std::string& text) const {
    note(text);
    return std::nullopt;
  }
};

}  // namespace varnel
