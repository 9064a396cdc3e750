#include "shell/settings_screens.h"

#include <optional>
#include <string>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/play_settings.h"
#include "shell/common_dialog.h"
#include "templates/dialog_frame.h"
#include "templates/screen_templates.h"
#include "templates/switch_buttons.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

// Closes the screen it is on through the back rule, as the other dialogs do.
void closeButton(plat::Scene& s, plat::Node* panel, plat::Node* root, float y) {
  auto* dialog = root->addComponent<CommonDialog>();
  plat::Ref<CommonDialog> d = dialog->ref<CommonDialog>();
  ui::button(s, panel, "CloseButton", "button_pill_orange", {300, 84}, {0, y}, "Close", [d] {
    if (d) d->OnCloseButtonPressed();
  });
}

plat::Node* settings(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "Settings", {600, 880}, panel);
  auto* screen = root->addComponent<SettingsScreen>();
  plat::Ref<SettingsScreen> r = screen->ref<SettingsScreen>();
  themed::title(&ui::text(s, panel, "Title", "Settings", 56, {540, 80}, {0, 360})->node());
  switchButtons(s, panel, {0, 240});
  // The play switches, each a row with a drawn switch; the look switches
  // act on the game's cells at once.
  const struct {
    const char* name;
    const char* key;
    const char* label;
  } rows[] = {{"ReduceMotionButton", PlaySettings::kReduceMotion, "Reduce motion"},
              {"HighContrastButton", PlaySettings::kHighContrast, "High contrast"},
              {"LargeGemsButton", PlaySettings::kLargeGems, "Large gems"}};
  for (int i = 0; i < 3; ++i)
    settingRow(s, panel, rows[i].name, rows[i].key, rows[i].label, {480, 88}, {0, 118 - 104.0f * float(i)});
  ui::button(s, panel, "StatisticsButton", "button_pill_green", {460, 96}, {0, -228}, "Statistics", [r] {
    if (r) r->OnStatisticsPressed();
  });
  closeButton(s, panel, root, -355);
  // A wide window: wide and low, the toggles, statistics and close on the
  // left and the switch rows on the right, at full size, so every button
  // is as large to tap as in a tall one.
  plat::placeInLandscape(panel, {0, 20}, plat::Vec2{1000, 580}, 1);
  const struct {
    const char* path;
    plat::Vec2 at;
  } wide[] = {{"Title", {0, 215}},
              {"Switches", {-250, 95}},
              {"StatisticsButton", {-250, -25}},
              {"CloseButton", {-250, -150}},
              {"ReduceMotionButton", {225, 95}},
              {"HighContrastButton", {225, -10}},
              {"LargeGemsButton", {225, -115}}};
  for (const auto& w : wide)
    if (plat::Node* n = panel->findChild(w.path)) plat::placeInLandscape(n, w.at);
  if (plat::Node* n = panel->findChild("StatisticsButton")) plat::placeInLandscape(n, {-245, -25}, plat::Vec2{400, 96});
  return root;
}

plat::Node* statistics(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "Statistics", {640, 900}, panel);
  auto* screen = root->addComponent<StatisticsScreen>();
  plat::Ref<StatisticsScreen> r = screen->ref<StatisticsScreen>();
  themed::title(&ui::text(s, panel, "Title", "Statistics", 56, {560, 80}, {0, 375})->node());
  screen->txtPage = ui::text(s, panel, "Page", "", 40, {360, 70}, {0, 290})->ref<plat::Text>();
  themed::title(&screen->txtPage->node());
  ui::button(
      s, panel, "PreviousButton", "button_round", {84, 84}, {-240, 290}, "<",
      [r] {
        if (r) r->OnPreviousPressed();
      },
      plat::Color{0.25f, 0.30f, 0.55f, 1});
  ui::button(
      s, panel, "NextButton", "button_round", {84, 84}, {240, 290}, ">",
      [r] {
        if (r) r->OnNextPressed();
      },
      plat::Color{0.25f, 0.30f, 0.55f, 1});

  const char* names[StatisticsScreen::kRows] = {"Games played", "Best", "Average", "Lines cleared", "Longest streak"};
  for (int i = 0; i < StatisticsScreen::kRows; ++i) {
    const float y = 200.0f - float(i) * 62.0f;
    plat::Node* row = ui::box(s, panel, std::string("Row") + std::to_string(i), {540, 56}, {0, y});
    themed::muted(
        &ui::text(s, row, "Name", names[i], 32, {340, 56}, {-100, 0}, ui::palette().muted, plat::HAlign::Left, false)
             ->node());
    plat::Text* value =
        ui::text(s, row, "Value", "0", 34, {200, 56}, {170, 0}, plat::Color::white(), plat::HAlign::Right);
    themed::title(&value->node());
    screen->values.push_back(value->ref<plat::Text>());
  }

  themed::muted(&ui::text(s, panel, "ChartTitle", "Recent scores", 30, {540, 50}, {0, -110}, ui::palette().muted,
                          plat::HAlign::Center, false)
                     ->node());
  plat::Node* chart = ui::box(s, panel, "Chart", {540, StatisticsScreen::kChartHeight}, {0, -220});
  ui::image(chart, "", plat::Color{0.05f, 0.06f, 0.15f, 0.18f});
  for (int i = 0; i < StatisticsScreen::kBars; ++i) {
    plat::Node* bar = ui::box(s, chart, std::string("Bar") + std::to_string(i), {36, 4},
                              {-234.0f + float(i) * 52.0f, -StatisticsScreen::kChartHeight / 2});
    bar->rect().pivot = {0.5f, 0.0f};
    ui::image(bar, "", ui::palette().accent);
    bar->setActive(false);
    screen->bars.push_back(bar->ref());
  }
  plat::Text* empty =
      ui::text(s, chart, "Empty", "No games yet", 30, {500, 60}, {}, ui::palette().muted, plat::HAlign::Center, false);
  themed::muted(&empty->node());
  screen->txtEmpty = empty->ref<plat::Text>();
  // Halfway between the chart and the panel's edge, clear of both.
  closeButton(s, panel, root, -360);
  // A wide window: the page and its rows on the left, the chart and close
  // on the right, the buttons at full size.
  plat::placeInLandscape(panel, {0, 20}, plat::Vec2{1060, 600}, 1);
  if (plat::Node* n = panel->findChild("Title")) plat::placeInLandscape(n, {0, 235});
  if (plat::Node* n = panel->findChild("Page")) plat::placeInLandscape(n, {-255, 150});
  if (plat::Node* n = panel->findChild("PreviousButton")) plat::placeInLandscape(n, {-445, 150});
  if (plat::Node* n = panel->findChild("NextButton")) plat::placeInLandscape(n, {-65, 150});
  for (int i = 0; i < StatisticsScreen::kRows; ++i)
    if (plat::Node* n = panel->findChild(std::string("Row") + std::to_string(i)))
      plat::placeInLandscape(n, {-255, 70 - float(i) * 52}, std::nullopt, 0.85f);
  if (plat::Node* n = panel->findChild("ChartTitle")) plat::placeInLandscape(n, {260, 150});
  if (plat::Node* n = panel->findChild("Chart")) plat::placeInLandscape(n, {260, 20}, std::nullopt, 0.85f);
  if (plat::Node* n = panel->findChild("CloseButton")) plat::placeInLandscape(n, {260, -170});
  return root;
}

}  // namespace

void registerSettingsScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/Settings", settings);
  resources.registerTemplate("UIScreens/Statistics", statistics);
}

}  // namespace varnel
