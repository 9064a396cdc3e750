#include <gtest/gtest.h>

#include "server/names.h"

namespace varnel::server {
namespace {

TEST(Names, LettersOfAnyScriptDigitsSpacesDashesAndUnderscores) {
  const struct {
    const char* given;
    const char* stored;  // null: refused
  } cases[] = {
      {"Ada", "Ada"},
      {"  Ada Lovelace\t", "Ada Lovelace"},
      {"a", "a"},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},  // 20
      {"abcdefghijklmnopqrstu", nullptr},                // 21
      {"ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ"},  // 20 characters, 40 bytes
      {"Zoë_42-x", "Zoë_42-x"},
      {"Zoe\xCC\x88", "Zo\xC3\xAB"},  // e + combining diaeresis: one character, composed
      {"李小龍", "李小龍"},
      {"हिन्दी", "हिन्दी"},  // vowel signs and virama are part of writing the letters
      {"Мария", "Мария"},
      {"محمد", "محمد"},
      {"٣٤٥", "٣٤٥"},  // digits of another script
      {"", nullptr},
      {"   ", nullptr},
      {"\xC2\xA0", nullptr},  // only a no-break space
      {"a!", nullptr},
      {"a.b", nullptr},
      {"a\tb", nullptr},
      {"a\nb", nullptr},
      {"😀", nullptr},
      {"<script>", nullptr},
      {"a\xff", nullptr},      // not UTF-8
      {"a\xC0\xAF", nullptr},  // an overlong '/'
  };
  for (const auto& c : cases) {
    const NameCheck r = checkName(c.given);
    if (c.stored) {
      EXPECT_TRUE(r.ok()) << c.given << ": " << r.error;
      EXPECT_EQ(r.name, c.stored) << c.given;
    } else {
      EXPECT_FALSE(r.ok()) << c.given << " was taken as " << r.name;
    }
  }
  EXPECT_EQ(checkName("a!").error,
            "name may hold only letters, digits, spaces, '-' and '_'; U+0021 '!' is not allowed");
  EXPECT_FALSE(checkName(std::string("a\0b", 3)).ok());
  EXPECT_EQ(checkName(" ").error, "name is empty");
  EXPECT_EQ(checkName("\xff").error, "name is not valid UTF-8");
  EXPECT_EQ(checkName(std::string(5000, 'a')).error, "name is longer than 20 characters");
}

}  // namespace
}  // namespace varnel::server
