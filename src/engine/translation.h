#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plat {

class MoCatalog;

// A text the player reads, in the game's source language (English), not yet
// translated: what xgettext extracts into po/varnel.pot. Made only by the
// marker functions below, whose arguments are string literals, so every
// message is one the extraction sees.
struct Msg {
  const char* context = nullptr;
  const char* id = "";
  const char* plural = nullptr;  // plural messages only
};

// The markers (xgettext's keywords: tr, trc:1c,2, trn:1,2, trnc:1c,2,3).
consteval Msg tr(const char* id) { return Msg{nullptr, id, nullptr}; }
// With a context, for one English word that translates two ways.
consteval Msg trc(const char* context, const char* id) { return Msg{context, id, nullptr}; }
// Plural messages take their count when shown (Label::count).
consteval Msg trn(const char* singular, const char* plural) { return Msg{nullptr, singular, plural}; }
consteval Msg trnc(const char* context, const char* singular, const char* plural) {
  return Msg{context, singular, plural};
}

// The catalogue words are shown in: the one process-wide fact of
// translation, as the C library's locale is. Its one writer is
// `Languages::apply`; none (the default) shows the English source.
void setActiveCatalog(std::shared_ptr<const MoCatalog> catalog);
const MoCatalog* activeCatalog();
// Counts every change of the active catalogue, so shown texts know to
// translate again; never 0.
std::uint64_t catalogGeneration();

// A message in the active language: its translation, or the English text
// when the catalogue has none.
std::string translate(const Msg& msg);
std::string translate(const Msg& msg, std::uint64_t count);

// printf-style placeholders in translated text: %d, %i, %u and %s (with an
// optional l or ll), each with an optional position ("%2$s") so a
// translation may reorder them, and %% for a percent sign. A placeholder
// takes the next argument (or the one it names); one without an argument,
// or an unknown one, is kept as written.
using FormatArg = std::variant<long long, std::string>;
std::string formatText(std::string_view text, const std::vector<FormatArg>& args);

}  // namespace plat
