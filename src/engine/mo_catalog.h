#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/plural_rule.h"

namespace plat {

// One language's translations, read from a GNU gettext message catalogue
// (a .mo file as msgfmt writes it, either byte order). Keys are the English
// source texts, with a context joined by '\x04' as gettext joins them.
class MoCatalog {
 public:
  // A catalogue built in memory (tests): plain entries, the English plural rule.
  MoCatalog() = default;
  // Nothing for bytes that are not a catalogue, whose tables point outside
  // them, whose plural rule does not read or whose charset is not UTF-8;
  // `error` says which.
  static std::optional<MoCatalog> read(std::string bytes, std::string* error = nullptr);

  // The translation of `id`, or nothing when the catalogue has none (or an
  // empty one, which gettext treats as none as well).
  std::optional<std::string_view> find(const char* context, std::string_view id) const;
  // The form for count n of a plural entry; nothing when there is none, or
  // the rule picks a form the entry lacks.
  std::optional<std::string_view> findPlural(const char* context, std::string_view id, std::uint64_t n) const;

  // The value of a header field ("Language"), empty when missing.
  std::string header(std::string_view field) const;
  unsigned pluralCount() const { return forms_.count; }
  std::uint64_t pluralForm(std::uint64_t n) const { return forms_.rule.pick(n); }
  std::size_t size() const { return entries_.size(); }

  // For catalogues made in memory: the forms of `id` (one for a plain entry).
  void add(const char* context, std::string_view id, std::vector<std::string> forms);
  void setPluralForms(PluralForms forms) { forms_ = std::move(forms); }
  // Every key and its forms, in no order.
  const std::unordered_map<std::string, std::vector<std::string>>& entries() const { return entries_; }

  static std::string key(const char* context, std::string_view id);

 private:
  std::unordered_map<std::string, std::vector<std::string>> entries_;
  std::string header_;
  PluralForms forms_;
};

}  // namespace plat
