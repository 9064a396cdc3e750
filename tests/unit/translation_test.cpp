// Translation: plural rules, the message catalogue reader (checked against
// the C library's gettext on every shipped catalogue), placeholders, the
// choice of language and labels that follow a switch.
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/languages.h"
#include "engine/log.h"
#include "engine/mo_catalog.h"
#include "engine/plural_rule.h"
#include "engine/translation.h"
#include "support/test_dir.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The catalogues made by the build, laid out as gettext expects them: a folder for each language
// code, then LC_MESSAGES/varnel.mo.
const fs::path kLocale = fs::path(VARNEL_BUILD_DIR) / "locale";

// The rules the shipped catalogues use, and one with every operator.
constexpr const char* kSlavic = "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";
// Differs from the rule above in its first test: only exactly 1 takes form 0, so 21 gets form 2
// here and form 0 there.
constexpr const char* kPolish = "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";
// Six forms, mostly chosen by the last two digits: 103 leaves 3 and takes form 3, 111 leaves 11
// and takes form 4, 100 leaves 0 and falls through to form 5.
constexpr const char* kArabic = "n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5";

// Evaluates each rule for one count and compares the index of the form. Comparisons and negations
// count as 0 or 1, as in C, so a rule such as n != 1 is itself the index.
TEST(PluralRule, PicksTheFormsOfTheLanguagesRules) {
  struct Case {
    const char* rule;
    std::uint64_t n;
    std::uint64_t form;
  };
  // For the first Slavic rule, 104 ends in 4 and 104%100 is 4, below 10, so it takes form 1; 111
  // ends in 1 but 111%100 is 11, so it takes form 2. Arithmetic is unsigned with 64 bits, hence
  // n-1 for 0 wraps to the largest value. Dividing by zero, or taking the remainder, yields 0 and
  // must not stop the program.
  const Case cases[] = {
      {"n != 1", 0, 1},       {"n != 1", 1, 0},
      {"n != 1", 2, 1},       {"(n > 1)", 0, 0},
      {"(n > 1)", 1, 0},      {"(n > 1)", 2, 1},
      {kSlavic, 1, 0},        {kSlavic, 11, 2},
      {kSlavic, 21, 0},       {kSlavic, 22, 1},
      {kSlavic, 12, 2},       {kSlavic, 25, 2},
      {kSlavic, 104, 1},      {kSlavic, 111, 2},
      {kPolish, 1, 0},        {kPolish, 21, 2},
      {kPolish, 22, 1},       {kPolish, 0, 2},
      {kArabic, 0, 0},        {kArabic, 2, 2},
      {kArabic, 103, 3},      {kArabic, 111, 4},
      {kArabic, 100, 5},      {"0", 5, 0},
      {"!n", 0, 1},           {"!!n", 7, 1},
      {"n/0", 5, 0},          {"n%0", 5, 0},
      {"n-1", 0, UINT64_MAX}, {"2*n+1", 3, 7},
      {"n<=3", 3, 1},         {"n>=3", 2, 0},
      {"n<3 || n>5", 6, 1},   {"n == 1 && n != 2", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " for " + std::to_string(c.n));
    auto rule = PluralRule::parse(c.rule);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->pick(c.n), c.form);
  }
  EXPECT_EQ(PluralRule().pick(1), 0u) << "the rule without a header is English's";
  EXPECT_EQ(PluralRule().pick(0), 1u);
}

TEST(PluralRule, RefusesWhatIsNoExpression) {
  // Two ways to nest 200 levels deep, by brackets and by negations. Both must be refused by a
  // depth limit, while 60 brackets still parse, so the limit lies somewhere between.
  const std::string deep = std::string(200, '(') + "n" + std::string(200, ')');
  const std::string nots = std::string(200, '!') + "n";
  for (const std::string& text : {std::string(), std::string("n +"), std::string("(n"), std::string("n ? 1"),
                                  std::string("x"), std::string("n == == 1"), std::string("n 1"), deep, nots}) {
    // Cut to 20 characters, since the bracketed text is 401 characters long and would swamp the
    // failure message.
    SCOPED_TRACE(text.substr(0, 20));
    std::string why;
    EXPECT_FALSE(PluralRule::parse(text, &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_TRUE(PluralRule::parse(std::string(60, '(') + "n" + std::string(60, ')'))) << "a nesting within the limit";
}

// Spaces around names, equals signs and semicolons are allowed. Refused are a count of zero or one
// that is no number, a missing count or rule, a missing semicolon between the two, and a rule that
// does not parse.
TEST(PluralRule, ReadsTheHeader) {
  auto forms = parsePluralForms(" nplurals = 3 ; plural=(n==1 ? 0 : n==2 ? 1 : 2); ");
  ASSERT_TRUE(forms);
  EXPECT_EQ(forms->count, 3u);
  EXPECT_EQ(forms->rule.pick(2), 1u);
  for (const char* bad : {"nplurals=0; plural=0;", "plural=n!=1;", "nplurals=2;", "nplurals=2 plural=n;",
                          "nplurals=x; plural=n;", "nplurals=2; plural=n +;"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parsePluralForms(bad));
  }
}

// A catalogue as msgfmt writes it, in either byte order.
std::string moBytes(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian = false,
                    std::uint32_t revision = 0) {
  std::vector<std::pair<std::string, std::string>> sorted = entries;
  // The format wants the originals in ascending order, so that readers may search them by halving.
  // Pairs compare by id first, which also puts the header, whose id is empty, in front.
  std::sort(sorted.begin(), sorted.end());
  const std::uint32_t n = std::uint32_t(sorted.size());
  std::string out;
  // Appends four bytes, lowest first or highest first. The magic number 0x950412de becomes de 12
  // 04 95 in little-endian order, and a reader learns the byte order from that.
  auto word = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char(bigEndian ? (v >> (24 - 8 * i)) & 0xff : (v >> (8 * i)) & 0xff);
  };
  // The header is seven words, 28 bytes, and each table takes 8 bytes per entry. With two entries
  // the originals' table is at 28, the translations' table at 44 and the first string at 60.
  const std::uint32_t originals = 28, translations = originals + 8 * n;
  std::uint32_t at = translations + 8 * n;
  word(0x950412de);
  word(revision);
  word(n);
  word(originals);
  word(translations);
  // The last two header words are the size and offset of the optional hash table; a size of zero
  // says there is none.
  word(0);
  word(0);
  std::string strings;
  std::vector<std::uint32_t> idAt, strAt;
  // Offsets count from the start of the file, so at is added to the place within strings. A
  // closing NUL is written after each string but is left out of the length stored below. NULs
  // inside an id, between singular and plural, do count.
  for (const auto& [id, str] : sorted) idAt.push_back(at + std::uint32_t(strings.size())), strings += id + '\0';
  for (const auto& [id, str] : sorted) strAt.push_back(at + std::uint32_t(strings.size())), strings += str + '\0';
  for (std::uint32_t i = 0; i < n; ++i) word(std::uint32_t(sorted[i].first.size())), word(idAt[i]);
  for (std::uint32_t i = 0; i < n; ++i) word(std::uint32_t(sorted[i].second.size())), word(strAt[i]);
  return out + strings;
}

// The entry with the empty id carries the catalogue's header. It declares three forms and the
// Slavic rule, so catalogues built with it choose by that rule, whatever language their words are
// in.
const std::pair<std::string, std::string> kHeader{
    "", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=3; plural=" + std::string(kSlavic) + ";\n"};

TEST(MoCatalog, ReadsEntriesContextsAndPluralsInBothByteOrders) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::string why;
    // A context is joined to the id by the byte 4, so the two entries for Time stay apart. The
    // plural entry needs the s suffix on its literals: a plain literal would end at the first NUL
    // and lose the other forms.
    auto c = MoCatalog::read(moBytes({kHeader,
                                      {"Play", "Играть"},
                                      {std::string("mode\x04") + "Time", "Время"},
                                      {"Time", "Время суток"},
                                      {"%d video\0%d videos"s, "%d ролик\0%d ролика\0%d роликов"s},
                                      {"Empty", ""}},
                                     big),
                             &why);
    ASSERT_TRUE(c) << why;
    EXPECT_EQ(c->find(nullptr, "Play"), "Играть");
    EXPECT_EQ(c->find("mode", "Time"), "Время");
    EXPECT_EQ(c->find(nullptr, "Time"), "Время суток");
    EXPECT_FALSE(c->find("other", "Time"));
    EXPECT_FALSE(c->find(nullptr, "Empty")) << "an empty translation is none";
    EXPECT_FALSE(c->find(nullptr, "Missing"));
    EXPECT_EQ(c->pluralCount(), 3u);
    // Plural entries are looked up by the singular alone. Under the Slavic rule 1 takes form 0, 3
    // takes form 1 and 11 takes form 2.
    EXPECT_EQ(c->findPlural(nullptr, "%d video", 1), "%d ролик");
    EXPECT_EQ(c->findPlural(nullptr, "%d video", 3), "%d ролика");
    EXPECT_EQ(c->findPlural(nullptr, "%d video", 11), "%d роликов");
    EXPECT_EQ(c->header("Content-Type"), "text/plain; charset=UTF-8");
  }
}

TEST(MoCatalog, RefusesWhatIsNoUsableCatalogue) {
  const std::string good = moBytes({kHeader, {"Play", "Spielen"}});
  // Copies the good catalogue and overwrites one little-endian word, so that each case is broken
  // in a single place.
  auto patched = [&](std::size_t at, std::uint32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The patched offsets follow the layout of moBytes(): 0 is the magic number, 4 the revision, 8
  // the count and 12 the offset of the originals' table. That table starts at 28 with the length
  // of the header's id; 28 + 8 + 4 is the offset of the second id, Play, moved to two bytes before
  // the end, where its four letters do not fit. The major revision sits in the upper 16 bits,
  // hence the shift.
  const Case cases[] = {
      {"empty", ""},
      {"short", good.substr(0, 20)},
      {"no magic", patched(0, 0x12345678)},
      {"a later revision", patched(4, 2u << 16)},
      {"a count past the end", patched(8, 100000)},
      {"a table past the end", patched(12, std::uint32_t(good.size()))},
      {"a string past the end", patched(28 + 8 + 4, std::uint32_t(good.size()) - 2)},
      {"a string longer than the file", patched(28, 0xffffff00u)},
      {"another charset", moBytes({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"}, {"Play", "Spielen"}})},
      {"a rule that does not read", moBytes({{"", "Plural-Forms: nplurals=2; plural=n +;\n"}, {"Play", "Spielen"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(MoCatalog::read(c.bytes, &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_TRUE(MoCatalog::read(moBytes({kHeader, {"Play", "Spielen"}}, false, 1))) << "revision 1 reads too";
}

TEST(MoCatalog, PluralFormsTheRulePicksButTheEntryLacksAreNone) {
  auto c = MoCatalog::read(moBytes({kHeader, {"%d\0%ds"s, "one"}}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->findPlural(nullptr, "%d", 1), "one");
  EXPECT_FALSE(c->findPlural(nullptr, "%d", 2));
}

// The locale glibc needs for a catalogue's language (Debian's locales-all has them all).
std::string localeFor(const std::string& code) {
  // Only languages whose country code is not the language code in capitals need an entry: de
  // becomes de_DE.UTF-8 without one, uk becomes uk_UA.UTF-8 with it. A code that already has a
  // region, such as pt_BR, just gets the charset.
  static const std::map<std::string, std::string> regions{{"uk", "UA"}, {"en", "US"}};
  if (code.find('_') != std::string::npos) return code + ".UTF-8";
  auto it = regions.find(code);
  std::string region = it != regions.end() ? it->second : code;
  // The cast matters because toupper() is undefined for negative values, and char may be signed.
  for (char& ch : region) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return code + "_" + region + ".UTF-8";
}

// The C library's gettext reads the same files: every entry and every
// plural form for counts up to 1000 (and some far beyond) must agree.
TEST(MoCatalog, AgreesWithTheCLibrarysGettextOnEveryShippedCatalogue) {
  Languages languages(kLocale, {});
  // Without this check an empty build folder would leave only the source language, and the loop
  // below would pass without comparing anything.
  ASSERT_GT(languages.available().size(), 1u) << "no catalogues built in " << kLocale;
  ASSERT_TRUE(bindtextdomain("varnel", kLocale.c_str()));
  // Asks gettext for UTF-8 whatever charset the locale names, so its answers can be compared byte
  // by byte with ours.
  bind_textdomain_codeset("varnel", "UTF-8");
  std::vector<std::uint64_t> counts;
  for (std::uint64_t n = 0; n <= 1000; ++n) counts.push_back(n);
  // Large counts catch a rule worked out in too few bits. 1000000021 still ends in 21, and
  // 4294967295 is the largest 32-bit value.
  for (std::uint64_t n : {10001ull, 123456ull, 1000000021ull, 4294967295ull}) counts.push_back(n);
  for (const std::string& code : languages.available()) {
    // The source language is offered without a catalogue, so there is nothing to compare.
    if (code == Languages::kSource) continue;
    SCOPED_TRACE(code);
    const std::string locale = localeFor(code);
    // gettext translates nothing while the C locale is set, so a real locale for the language must
    // be installed.
    ASSERT_TRUE(std::setlocale(LC_ALL, locale.c_str()))
        << "the locale " << locale << " is missing: scripts/setup.sh installs Debian's locales-all";
    const MoCatalog* c = languages.catalog(code);
    ASSERT_TRUE(c);
    int plurals = 0;
    for (const auto& [key, forms] : c->entries()) {
      // An entry with a single form goes through the plain lookup; the others are compared count
      // by count.
      if (forms.size() == 1) {
        EXPECT_EQ(dgettext("varnel", key.c_str()), forms[0]) << key;
        continue;
      }
      ++plurals;
      for (std::uint64_t n : counts) {
        // The word "plural" is what dngettext() returns for counts other than 1 when it finds no
        // translation, so a failed lookup there shows up as a difference.
        const char* theirs = dngettext("varnel", key.c_str(), "plural", static_cast<unsigned long>(n));
        auto ours = c->findPlural(nullptr, key, n);
        // Stops at the first disagreement: each plural entry is tried with 1005 counts, and one
        // wrong rule would otherwise print a failure for many of them.
        ASSERT_TRUE(ours) << key << " for " << n;
        ASSERT_EQ(std::string(theirs), *ours) << key << " for " << n;
      }
    }
    // Makes sure the plural comparison ran at least once for this language.
    EXPECT_GT(plurals, 0);
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

TEST(FormatText, FillsPlaceholdersInOrderOrByPosition) {
  struct Case {
    const char* text;
    std::vector<FormatArg> args;
    const char* shown;
  };
  // Length letters such as l and ll are accepted and have no effect on the output, and %s also
  // takes a number. Positions count from 1. A placeholder with no argument stays as written, as do
  // an unknown conversion and a lone percent sign, so a faulty translation shows its text instead
  // of reading an argument that is not there.
  const std::vector<Case> cases = {
      {"%d points", {7LL}, "7 points"},
      {"%s ends your %s game.", {std::string("8x8"), std::string("10x10")}, "8x8 ends your 10x10 game."},
      {"%2$s vor %1$s", {std::string("a"), std::string("b")}, "b vor a"},
      {"%ld, %lld, %i, %u", {1LL, 2LL, 3LL, 4LL}, "1, 2, 3, 4"},
      {"100%%", {}, "100%"},
      {"%d and %d", {5LL}, "5 and %d"},
      {"%3$s", {std::string("a")}, "%3$s"},
      {"%x %", {1LL}, "%x %"},
      {"%s", {42LL}, "42"},
      {"plain", {1LL}, "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatText(c.text, c.args), c.shown) << c.text;
}

// Charset and modifier are cut off, a hyphen becomes an underscore, the language is put in small
// letters and the region in capitals, and a script part such as Hant is dropped. C and POSIX stand
// for English, whereas an empty name stays empty and so expresses no wish.
TEST(Languages, NormalizesLocaleNamesAndTags) {
  const std::pair<const char*, const char*> cases[] = {{"de_DE.UTF-8", "de_DE"},
                                                       {"de_DE.UTF-8@euro", "de_DE"},
                                                       {"pt-BR", "pt_BR"},
                                                       {"PT_br", "pt_BR"},
                                                       {"fr", "fr"},
                                                       {"C", "en"},
                                                       {"C.UTF-8", "en"},
                                                       {"POSIX", "en"},
                                                       {"zh-Hant-TW", "zh_TW"},
                                                       {"es-419", "es_419"},
                                                       {"", ""},
                                                       {"sr@latin", "sr"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(Languages::normalize(in), out) << in;
}

// The wishes are tried in order, and a near match for an earlier one beats an exact match for a
// later one: de-AT gives de although fr is there too. If only another region exists it is taken,
// so pt_PT gives pt_BR. Empty wishes are skipped, and English is the answer when nothing fits.
TEST(Languages, PicksTheFirstWantedLanguageThereIsACatalogueFor) {
  const std::vector<std::string> have{"en", "de", "fr", "pt_BR", "uk"};
  struct Case {
    std::vector<std::string> wanted;
    const char* picked;
  };
  const std::vector<Case> cases = {
      {{"de_DE.UTF-8"}, "de"}, {{"de-AT", "fr"}, "de"},     {{"nl", "fr_CA"}, "fr"}, {{"pt_PT"}, "pt_BR"},
      {{"pt-BR"}, "pt_BR"},    {{"en_GB", "de"}, "en"},     {{"C"}, "en"},           {{}, "en"},
      {{"ja", "ko"}, "en"},    {{"", "uk_UA.UTF-8"}, "uk"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Languages::pick(c.wanted, have), c.picked) << ::testing::PrintToString(c.wanted);
}

TEST(Languages, ReadTheEnvironmentAsGettextDoes) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::vector<std::string> wanted;
  };
  // LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE is a list split at colons and goes in
  // front of the locale found that way, but it is ignored when that locale is C or when none is
  // set.
  const std::vector<Case> cases = {
      {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr_FR.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "tr_TR.UTF-8"}}, {"tr_TR.UTF-8"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "uk:ru"}}, {"uk", "ru", "de_DE.UTF-8"}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "uk:ru"}}, {"C.UTF-8"}},
      {{{"LANGUAGE", "uk"}}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Stands in for getenv(), with a null pointer for an unset name, so the test neither depends
    // on the real environment nor changes it.
    auto get = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(Languages::fromEnvironment(get), c.wanted);
  }
  EXPECT_EQ(Languages::fromBrowser("de-DE, de,en-US"), (std::vector<std::string>{"de-DE", "de", "en-US"}));
  EXPECT_TRUE(Languages::fromBrowser("").empty());
}

// A folder of catalogues: two of the built ones and a damaged one.
class LanguagesFolder : public ::testing::Test {
 protected:
  // Copies real catalogues, so the words expected below are the shipped translations, and adds a
  // file that cannot be read under the code xx.
  void SetUp() override {
    dir = varnel::testing_support::freshTestDir("varnel-locale");
    for (const char* code : {"de", "ru"}) {
      fs::create_directories(dir / code / "LC_MESSAGES");
      fs::copy_file(kLocale / code / "LC_MESSAGES" / "varnel.mo", dir / code / "LC_MESSAGES" / "varnel.mo");
    }
    fs::create_directories(dir / "xx" / "LC_MESSAGES");
    std::ofstream(dir / "xx" / "LC_MESSAGES" / "varnel.mo") << "not a catalogue";
  }
  void TearDown() override {
    // The active catalogue is shared by the whole process; clearing it keeps one test's language
    // out of the next.
    setActiveCatalog(nullptr);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(LanguagesFolder, LeavesDamagedCataloguesOutAndNamesEachLanguageInItself) {
  // Created before the languages, so that what is logged while the folder is read is caught too.
  LogCapture log;
  Languages languages(dir, {});
  EXPECT_EQ(languages.available(), (std::vector<std::string>{"en", "de", "ru"}));
  EXPECT_TRUE(log.contains("xx/LC_MESSAGES/varnel.mo is left out"));
  EXPECT_EQ(languages.nameOf("de"), "Deutsch");
  EXPECT_EQ(languages.nameOf("ru"), "Русский");
  EXPECT_EQ(languages.nameOf("en"), "English");
}

TEST_F(LanguagesFolder, ASettingOverridesTheSystemAndAnUnknownOneFollowsIt) {
  LogCapture log;
  // Made before any language is loaded. A label keeps the message and looks up its words in str(),
  // which is why this one object can follow each switch below.
  const Label play = tr("Play");
  {
    Languages languages(dir, {"ru_RU.UTF-8"});
    EXPECT_EQ(languages.apply(Languages::kSystem), "ru");
    EXPECT_EQ(play.str(), "Играть");
    EXPECT_EQ(languages.setting(), "system");
    EXPECT_EQ(languages.apply("de"), "de");
    EXPECT_EQ(play.str(), "Spielen") << "a label made before the switch reads the new language";
    EXPECT_EQ(languages.setting(), "de");
    // The setting falls back to "system" as well, so neither the unknown code nor the earlier
    // choice of German is kept.
    EXPECT_EQ(languages.apply("xx"), "ru") << "a code without a catalogue follows the system";
    EXPECT_EQ(languages.setting(), "system");
    EXPECT_TRUE(log.contains("The language \"xx\" has no catalogue here"));
    EXPECT_EQ(languages.apply("en"), "en");
    EXPECT_EQ(play.str(), "Play");
    // Leaves German active when the scope ends. After the English check just above, the last
    // expectation would otherwise pass even if the destructor did nothing.
    languages.apply("de");
  }
  EXPECT_EQ(play.str(), "Play") << "the words are English again once the languages go";
}

TEST_F(LanguagesFolder, LabelsChooseTheirPluralFormAndFillTheirPlaceholders) {
  Languages languages(dir, {});
  languages.apply("ru");
  // The label keeps both the message and the count, so the form is chosen anew for each language:
  // 21 takes the singular form in Russian and the plural in English.
  Label left = Label(trn("%d video left in this game", "%d videos left in this game")).count(21);
  EXPECT_EQ(left.str(), "Ещё 21 ролик в этой игре");
  EXPECT_EQ(Label(trn("%d video left in this game", "%d videos left in this game")).count(3).str(),
            "Ещё 3 ролика в этой игре");
  EXPECT_EQ(Label(trn("%d video left in this game", "%d videos left in this game")).count(5).str(),
            "Ещё 5 роликов в этой игре");
  EXPECT_EQ(Label(tr("Switching to %s ends your %s game.")).arg("8x8").arg("10x10").str(),
            "Переход на 8x8 завершит вашу игру 10x10.");
  EXPECT_EQ(Label::number(-12).str(), "-12");
  EXPECT_EQ(Label::verbatim("<").str(), "<");
  languages.apply("en");
  EXPECT_EQ(left.str(), "21 videos left in this game");
  EXPECT_EQ(Label(trn("%d video left in this game", "%d videos left in this game")).count(1).str(),
            "1 video left in this game");
  EXPECT_EQ(Label(tr("No such message, shown as written")).str(), "No such message, shown as written");
}

}  // namespace
}  // namespace plat
