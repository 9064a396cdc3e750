// Every screen in the longest words the catalogues hold: a language made of
// the widest translation of each message across every shipped catalogue,
// drawn in a tall phone's window, a wide one and the reference. No label
// may spill out of its box or leave the window (the fit rules draw it
// smaller instead), and none may run into another on the top window.
// Set VARNEL_SHOT_DIR to keep the pictures.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/languages.h"
#include "engine/mo_catalog.h"
#include "engine/renderer.h"
#include "engine/translation.h"
#include "integration/screen_tour.h"
#include "window/look_fixture.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// The widest form of each message among every catalogue, measured in the
// game's bold face.
std::shared_ptr<const plat::MoCatalog> longestWords(const plat::Languages& languages) {
  const fs::path face = plat::Renderer::Options{}.systemFontsDir / "DejaVuSans-Bold.ttf";
  if (!TTF_WasInit()) TTF_Init();
  TTF_Font* font = TTF_OpenFont(face.c_str(), 40);
  if (!font) return nullptr;
  auto width = [&](const std::string& s) {
    int w = 0, h = 0;
    int widest = 0;
    // A label's lines are measured one by one.
    std::size_t at = 0;
    while (at <= s.size()) {
      std::size_t end = s.find('\n', at);
      if (end == std::string::npos) end = s.size();
      const std::string line = plat::richTextPlain(s.substr(at, end - at));
      if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
      at = end + 1;
    }
    return widest;
  };
  auto longest = std::make_shared<plat::MoCatalog>();
  std::map<std::string, std::string> best;
  for (const std::string& code : languages.available()) {
    const plat::MoCatalog* c = languages.catalog(code);
    if (!c) continue;
    for (const auto& [key, forms] : c->entries())
      for (const std::string& f : forms)
        if (!best.count(key) || width(f) > width(best[key])) best[key] = f;
  }
  for (const auto& [key, text] : best) {
    const std::size_t sep = key.find('\x04');
    // Both forms the English rule picks are the widest.
    if (sep == std::string::npos)
      longest->add(nullptr, key, {text, text});
    else
      longest->add(key.substr(0, sep).c_str(), key.substr(sep + 1), {text, text});
  }
  TTF_CloseFont(font);
  return longest;
}

struct Size {
  int w, h;
};

class LanguageLayout : public testing_support::ScreenTour {
 protected:
  void TearDown() override {
    plat::setActiveCatalog(nullptr);
    ScreenTour::TearDown();
  }
  void prepare() override {
    plat::setActiveCatalog(words);
    run("resize " + std::to_string(size.w) + " " + std::to_string(size.h));
  }
  bool inside(const plat::Node* n, const plat::Node* ancestor) {
    for (; n; n = n->parent())
      if (n == ancestor) return true;
    return false;
  }
  static bool overlap(const plat::Rect& a, const plat::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }
  // The glyphs of a line fill its height only between ascent and descent.
  static plat::Rect glyphs(plat::Rect ink) {
    ink.y += ink.h * 0.15f;
    ink.h *= 0.7f;
    return ink;
  }

  void check(const std::string& name, const plat::Node* top) {
    // A panel over the game (the pause panel, the booster's offer) is the top window then.
    if (top)
      for (const char* panel : {"GamePlay-Content/GamePause", "GamePlay-Content/BoosterOffer"})
        if (const plat::Node* p = const_cast<plat::Node*>(top)->find(panel); p && p->activeInHierarchy()) top = p;
    const int w = engine->screen().width(), h = engine->screen().height();
    plat::Renderer::Options options;
    auto renderer = plat::Renderer::offscreen(w, h, engine->sprites(), options);
    ASSERT_TRUE(renderer);
    renderer->recordTexts(true);
    renderer->draw(engine->scene(), engine->camera());
    const std::string shot = "varnel_longest_" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    if (std::getenv("VARNEL_SHOT_DIR")) renderer->screenshot(testing_support::shotDir() / shot);
    std::vector<plat::Renderer::DrawnText> onTop;
    int seen = 0;
    for (const auto& t : renderer->drawnTexts()) {
      if (t.text.empty()) continue;
      ++seen;
      EXPECT_TRUE(t.fits) << name << ": \"" << t.text << "\" does not fit its box";
      EXPECT_GE(t.ink.x, t.box.x - 1) << name << ": \"" << t.text << "\" runs out of its box on the left";
      EXPECT_LE(t.ink.x + t.ink.w, t.box.x + t.box.w + 1)
          << name << ": \"" << t.text << "\" runs out of its box on the right";
      const plat::Rect g = glyphs(t.ink);
      EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.w <= w && g.y + g.h <= h)
          << name << ": \"" << t.text << "\" leaves the window";
      if (top && inside(t.node, top)) onTop.push_back(t);
    }
    EXPECT_GT(seen, 0) << name;
    // A label's shadow is a copy of it: those may lie over each other.
    for (size_t i = 0; i < onTop.size(); ++i)
      for (size_t j = i + 1; j < onTop.size(); ++j)
        EXPECT_FALSE(onTop[i].text != onTop[j].text && overlap(glyphs(onTop[i].ink), glyphs(onTop[j].ink)))
            << name << ": \"" << onTop[i].text << "\" runs into \"" << onTop[j].text << "\"";
  }

  std::shared_ptr<const plat::MoCatalog> words;
  Size size{720, 1280};
};

TEST_F(LanguageLayout, EveryScreenHoldsTheLongestWordsOfEveryLanguage) {
  plat::Languages languages;
  ASSERT_GT(languages.available().size(), 1u);
  words = longestWords(languages);
  ASSERT_TRUE(words);
  // The longest words are longer than English's: the test would be idle otherwise.
  ASSERT_TRUE(words->find(nullptr, "Play"));
  EXPECT_NE(*words->find(nullptr, "Play"), "Play");
  for (const Size s : {Size{390, 844}, Size{1280, 720}, Size{720, 1280}}) {
    size = s;
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    tour(std::nullopt, [&](const std::string& name, const plat::Node* top) { check(name, top); });
  }
}

}  // namespace
}  // namespace varnel
