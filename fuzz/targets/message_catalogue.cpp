// A language's message catalogue (.mo) and the plural rule of its header,
// as the game reads them: whatever the bytes, a catalogue that reads gives
// back only what it holds, and a rule that reads picks the same form twice.
#include "engine/mo_catalog.h"
#include "engine/plural_rule.h"
#include "engine/translation.h"
#include "targets/fuzz_input.h"

VARNEL_FUZZ_ENTRY {
  using namespace varnel::fuzz;
  const std::string_view input = text(data, size);
  const std::uint64_t counts[] = {0, 1, 2, 5, 11, 21, 101, 1000000, UINT64_MAX};

  // The bytes as a catalogue.
  if (auto c = plat::MoCatalog::read(std::string(input))) {
    require(c->pluralCount() >= 1, "a catalogue without plural forms");
    int checked = 0;
    for (const auto& [key, forms] : c->entries()) {
      require(!forms.empty(), "an entry without a translation");
      const std::size_t sep = key.find('\x04');
      const std::string context = sep == std::string::npos ? std::string() : key.substr(0, sep);
      const std::string id = sep == std::string::npos ? key : key.substr(sep + 1);
      const char* ctx = sep == std::string::npos ? nullptr : context.c_str();
      if (auto t = c->find(ctx, id)) require(*t == forms.front(), "find gives another text than the entry's");
      for (std::uint64_t n : counts) {
        if (auto t = c->findPlural(ctx, id, n)) {
          const std::uint64_t form = c->pluralForm(n);
          require(form < forms.size() && form < c->pluralCount(), "a plural form the entry lacks");
          require(*t == forms[form], "findPlural gives another text than the form's");
        }
      }
      // Translated text goes through the placeholders with any arguments.
      (void)plat::formatText(forms.front(), {1LL, std::string("x"), 3LL});
      if (++checked == 64) break;
    }
  }

  // The text up to its first NUL as a plural rule, alone and as a header.
  const std::string_view rule = input.substr(0, input.find('\0'));
  if (auto r = plat::PluralRule::parse(rule))
    for (std::uint64_t n : counts) require(r->pick(n) == r->pick(n), "a rule picks two forms for one count");
  if (auto forms = plat::parsePluralForms(rule)) require(forms->count >= 1 && forms->count < 1000, "a bad count");
  return 0;
}
