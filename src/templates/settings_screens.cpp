/*
 * Builds the settings, language and statistics dialogs as node trees and hands the three builder
 * functions to the resource registry. A builder gets its root and panel from dialogFrame, puts the
 * screen's component on the root, then creates the widgets on the panel and stores references to
 * the changing ones in that component. Button callbacks capture a plat::Ref to the component and
 * test it, so a click after the component is gone does nothing. The tall layout is built first; a
 * second pass then finds the panel's children by name and gives them a place for a wide window, so
 * a renamed widget must be renamed in both passes.
 */
#include "shell/settings_screens.h"

#include <optional>
#include <string>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/languages.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/play_settings.h"
#include "shell/common_dialog.h"
#include "shell/language_screen.h"
#include "templates/dialog_frame.h"
#include "templates/screen_templates.h"
#include "templates/switch_buttons.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

// Closes the screen it is on through the back rule, as the other dialogs do.
void closeButton(plat::Scene& s, plat::Node* panel, plat::Node* root, float y, float x = 0, float width = 300) {
  // The CommonDialog goes on the root while the button sits on the panel. Every call adds another
  // component, so a screen calls this once.
  auto* dialog = root->addComponent<CommonDialog>();
  plat::Ref<CommonDialog> d = dialog->ref<CommonDialog>();
  ui::button(s, panel, "CloseButton", "button_pill_orange", {width, 84}, {x, y}, plat::tr("Close"), [d] {
    if (d) d->OnCloseButtonPressed();
  });
}

plat::Node* settings(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  // The language's row made the panel taller; what was above it moved up.
  constexpr float kUp = 55;
  // The panel is an output of dialogFrame: it stays null until this call, and everything below is
  // parented to it, while the returned root carries the components.
  plat::Node* root = dialogFrame(s, parent, "Settings", {600, 990}, panel);
  auto* screen = root->addComponent<SettingsScreen>();
  plat::Ref<SettingsScreen> r = screen->ref<SettingsScreen>();
  themed::title(&ui::text(s, panel, "Title", plat::tr("Settings"), 56, {540, 80}, {0, 360 + kUp})->node());
  switchButtons(s, panel, {0, 240 + kUp});
  // The play switches, each a row with a drawn switch; the look switches
  // act on the game's cells at once.
  const struct {
    const char* name;
    const char* key;
    plat::Msg label;
  } rows[] = {{"ReduceMotionButton", PlaySettings::kReduceMotion, plat::tr("Reduce motion")},
              {"HighContrastButton", PlaySettings::kHighContrast, plat::tr("High contrast")},
              {"LargeGemsButton", PlaySettings::kLargeGems, plat::tr("Large gems")}};
  // The rows step down by 104 from 118 + 55, so they stand at 173, 69 and -35. At 88 high that
  // leaves 16 between neighbours, and the language row continues the series at -139.
  for (int i = 0; i < 3; ++i)
    settingRow(s, panel, rows[i].name, rows[i].key, rows[i].label, {480, 88}, {0, 118 + kUp - 104.0f * float(i)});
  // The language: the list opens over the settings.
  plat::Button* language = ui::button(
      s, panel, "LanguageButton", "button_pill", {480, 88}, {0, 118 + kUp - 104.0f * 3}, {},
      [r] {
        if (r) r->OnLanguagePressed();
      },
      plat::Color{0.20f, 0.24f, 0.46f, 1});
  // Uses the same label box and the same 2 unit lift as ui::button, so the words line up with
  // those of the other buttons. For a 480 by 88 button the box is 449.2 wide.
  screen->txtLanguage =
      ui::text(s, &language->node(), "Label", plat::tr("Language: System"), 88 * 0.40f, ui::labelBox({480, 88}), {0, 2})
          ->ref<plat::Text>();
  // Keeps a long language name on one line, as ui::button does for its own labels.
  screen->txtLanguage->wrap = false;
  ui::button(s, panel, "StatisticsButton", "button_pill_green", {460, 96}, {0, -280}, plat::tr("Statistics"), [r] {
    if (r) r->OnStatisticsPressed();
  });
  closeButton(s, panel, root, -400);
  // A wide window: wide and low, the toggles, statistics and close on the
  // left and the rows on the right, at full size, so every button is as
  // large to tap as in a tall one.
  plat::placeInLandscape(panel, {0, 10}, plat::Vec2{1000, 640}, 1);
  // The paths are the node names given above and in switchButtons. StatisticsButton is missing
  // here because it also needs another size.
  const struct {
    const char* path;
    plat::Vec2 at;
  } wide[] = {{"Title", {0, 245}},
              {"Switches", {-250, 115}},
              {"CloseButton", {-250, -135}},
              {"ReduceMotionButton", {225, 135}},
              {"HighContrastButton", {225, 30}},
              {"LargeGemsButton", {225, -75}},
              {"LanguageButton", {225, -180}}};
  // A name that is not found is skipped without a message, so a typing error here shows up just as
  // a widget left at its tall place.
  for (const auto& w : wide)
    if (plat::Node* n = panel->findChild(w.path)) plat::placeInLandscape(n, w.at);
  // Narrowed from 460 to 400 to clear the rows: centred at -245 it ends at -45, and the 480 wide
  // rows centred at 225 begin at -15. At 460 the two would touch.
  if (plat::Node* n = panel->findChild("StatisticsButton")) plat::placeInLandscape(n, {-245, -10}, plat::Vec2{400, 96});
  return root;
}

// "System" and every language with a catalogue, in two columns.
plat::Node* languages(plat::Scene& s, plat::Node* parent) {
  std::vector<std::string> codes;
  // Without an engine the list stays empty and the dialog offers "System" alone.
  if (plat::Engine* e = s.engine()) codes = e->languages().available();
  // Put in front so that "System" is the first choice, at the top left.
  codes.insert(codes.begin(), plat::Languages::kSystem);
  // Rounds up, so an odd count gets a last row with one button. Seven codes give 4 rows and a
  // height of 650.
  const int rows = int(codes.size() + 1) / 2;
  constexpr float kRow = 100;
  const float height = 250 + kRow * float(rows);
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "Language", {600, height}, panel);
  auto* screen = root->addComponent<LanguageScreen>();
  plat::Ref<LanguageScreen> r = screen->ref<LanguageScreen>();
  // Positions are measured from the panel's centre, so its top edge is half the height. With 4
  // rows that is 325: the title stands at 250, the rows at 150, 50, -50 and -150, and the close
  // button at -250.
  const float top = height / 2;
  themed::title(&ui::text(s, panel, "Title", plat::tr("Language"), 56, {540, 80}, {0, top - 75})->node());
  for (int i = 0; i < int(codes.size()); ++i) {
    // A copy per button, since the click callback outlives the codes vector. Codes other than
    // kSystem can come only from an existing engine, which is why the name lookup below uses
    // s.engine() without a test.
    const std::string code = codes[size_t(i)];
    const plat::Vec2 pos{i % 2 == 0 ? -135.0f : 135.0f, top - 175 - kRow * float(i / 2)};
    // Each language in its own name, which no catalogue translates.
    const plat::Label name = code == plat::Languages::kSystem
                                 ? plat::Label(plat::tr("System"))
                                 : plat::Label::verbatim(s.engine()->languages().nameOf(code));
    // The code is part of the node's name, and the wide pass below rebuilds the same name to find
    // the button.
    plat::Button* b = ui::button(s, panel, "Language_" + code, "button_pill_blue", {250, 84}, pos, name, [r, code] {
      if (r) r->OnChoicePressed(code);
    });
    // Pairs the code with its button, in the order shown, "System" first.
    screen->choices.push_back({code, b->ref<plat::Button>()});
  }
  closeButton(s, panel, root, -top + 75);
  // A wide window: four columns at full size, low enough to fit.
  const int wideRows = int(codes.size() + 3) / 4;
  // The same arithmetic with four columns: seven codes give 2 rows, a height of 450 and a top of
  // 225. The columns stand at -405, -135, 135 and 405.
  const float wideHeight = 250 + kRow * float(wideRows), wideTop = wideHeight / 2;
  plat::placeInLandscape(panel, {0, 10}, plat::Vec2{1160, wideHeight}, 1);
  if (plat::Node* n = panel->findChild("Title")) plat::placeInLandscape(n, {0, wideTop - 75});
  for (int i = 0; i < int(codes.size()); ++i)
    if (plat::Node* n = panel->findChild("Language_" + codes[size_t(i)]))
      plat::placeInLandscape(n, {-405.0f + 270.0f * float(i % 4), wideTop - 175 - kRow * float(i / 4)});
  if (plat::Node* n = panel->findChild("CloseButton")) plat::placeInLandscape(n, {0, -wideTop + 75});
  return root;
}

plat::Node* statistics(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "Statistics", {640, 900}, panel);
  auto* screen = root->addComponent<StatisticsScreen>();
  plat::Ref<StatisticsScreen> r = screen->ref<StatisticsScreen>();
  themed::title(&ui::text(s, panel, "Title", plat::tr("Statistics"), 56, {560, 80}, {0, 375})->node());
  // Created without words; the screen gets the reference through which to set them.
  screen->txtPage = ui::text(s, panel, "Page", {}, 40, {360, 70}, {0, 290})->ref<plat::Text>();
  themed::title(&screen->txtPage->node());
  // The arrows are signs, not words, so they are verbatim labels and need no translation.
  ui::button(
      s, panel, "PreviousButton", "button_round", {84, 84}, {-240, 290}, plat::Label::verbatim("<"),
      [r] {
        if (r) r->OnPreviousPressed();
      },
      plat::Color{0.25f, 0.30f, 0.55f, 1});
  ui::button(
      s, panel, "NextButton", "button_round", {84, 84}, {240, 290}, plat::Label::verbatim(">"),
      [r] {
        if (r) r->OnNextPressed();
      },
      plat::Color{0.25f, 0.30f, 0.55f, 1});

  // The order here fixes the meaning of screen->values, which is filled in the same order: index 0
  // belongs to games played, index 4 to the longest streak.
  const plat::Msg names[StatisticsScreen::kRows] = {plat::tr("Games played"), plat::trc("statistics", "Best"),
                                                    plat::tr("Average"), plat::tr("Lines cleared"),
                                                    plat::tr("Longest streak")};
  for (int i = 0; i < StatisticsScreen::kRows; ++i) {
    // Rows are 56 high and 62 apart: row 0 stands at 200 and row 4 at -48, above the chart's title
    // at -110.
    const float y = 200.0f - float(i) * 62.0f;
    plat::Node* row = ui::box(s, panel, std::string("Row") + std::to_string(i), {540, 56}, {0, y});
    themed::muted(
        &ui::text(s, row, "Name", names[i], 32, {340, 56}, {-100, 0}, ui::palette().muted, plat::HAlign::Left, false)
             ->node());
    // Shows 0 until another value is set through the reference kept below.
    plat::Text* value = ui::text(s, row, "Value", plat::Label::number(0), 34, {200, 56}, {170, 0}, plat::Color::white(),
                                 plat::HAlign::Right);
    themed::title(&value->node());
    screen->values.push_back(value->ref<plat::Text>());
  }

  themed::muted(&ui::text(s, panel, "ChartTitle", plat::tr("Recent scores"), 30, {540, 50}, {0, -110},
                          ui::palette().muted, plat::HAlign::Center, false)
                     ->node());
  plat::Node* chart = ui::box(s, panel, "Chart", {540, StatisticsScreen::kChartHeight}, {0, -220});
  ui::image(chart, "", plat::Color{0.05f, 0.06f, 0.15f, 0.18f});
  // Bars are 36 wide and 52 apart, which leaves 16 between them. Bar 0 stands at -234 and bar 9
  // would stand at 234, its mirror image.
  for (int i = 0; i < StatisticsScreen::kBars; ++i) {
    plat::Node* bar = ui::box(s, chart, std::string("Bar") + std::to_string(i), {36, 4},
                              {-234.0f + float(i) * 52.0f, -StatisticsScreen::kChartHeight / 2});
    // The pivot is at the middle of the bar's lower edge, which rests on the chart's bottom. A
    // change of height then grows the bar upwards; with a centred pivot it would also sink below
    // the chart.
    bar->rect().pivot = {0.5f, 0.0f};
    ui::image(bar, "", ui::palette().accent);
    // Starts hidden, so that a bar without a score does not show as a 4 unit stub.
    bar->setActive(false);
    screen->bars.push_back(bar->ref());
  }
  // Unlike the bars this text starts visible, so the screen has to hide it once there are games to
  // draw.
  plat::Text* empty = ui::text(s, chart, "Empty", plat::tr("No games yet"), 30, {500, 60}, {}, ui::palette().muted,
                               plat::HAlign::Center, false);
  themed::muted(&empty->node());
  screen->txtEmpty = empty->ref<plat::Text>();
  // Halfway between the chart and the panel's edge, clear of both: the
  // page's kept games to watch, and close.
  ui::button(s, panel, "WatchButton", "button_pill_green", {260, 84}, {140, -360}, plat::tr("Watch"), [r] {
    if (r) r->OnWatchPressed();
  });
  // At 260 wide and 140 to either side of the centre, this button and the watch button leave 20
  // between them.
  closeButton(s, panel, root, -360, -140, 260);
  // A wide window: the page and its rows on the left, the chart and close
  // on the right, the buttons at full size.
  plat::placeInLandscape(panel, {0, 20}, plat::Vec2{1060, 600}, 1);
  if (plat::Node* n = panel->findChild("Title")) plat::placeInLandscape(n, {0, 235});
  // Narrowed from 360 to 264 to fit between the arrows: it spans -387 to -123, and the arrows end
  // at -403 and begin at -107, 16 clear on both sides.
  if (plat::Node* n = panel->findChild("Page")) plat::placeInLandscape(n, {-255, 150}, plat::Vec2{264, 70});
  if (plat::Node* n = panel->findChild("PreviousButton")) plat::placeInLandscape(n, {-445, 150});
  if (plat::Node* n = panel->findChild("NextButton")) plat::placeInLandscape(n, {-65, 150});
  // The rows close up from 62 to 52 apart, so they are scaled as well: 56 * 0.85 is 47.6, which
  // still leaves a gap.
  for (int i = 0; i < StatisticsScreen::kRows; ++i)
    if (plat::Node* n = panel->findChild(std::string("Row") + std::to_string(i)))
      plat::placeInLandscape(n, {-255, 70 - float(i) * 52}, std::nullopt, 0.85f);
  if (plat::Node* n = panel->findChild("ChartTitle")) plat::placeInLandscape(n, {260, 150});
  if (plat::Node* n = panel->findChild("Chart")) plat::placeInLandscape(n, {260, 20}, std::nullopt, 0.85f);
  if (plat::Node* n = panel->findChild("WatchButton")) plat::placeInLandscape(n, {260, -95}, plat::Vec2{300, 84});
  if (plat::Node* n = panel->findChild("CloseButton")) plat::placeInLandscape(n, {260, -200}, plat::Vec2{300, 84});
  return root;
}

}  // namespace

// Passes the functions themselves, so no dialog is built here. The path strings are the keys under
// which the templates are registered.
void registerSettingsScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/Settings", settings);
  resources.registerTemplate("UIScreens/Statistics", statistics);
  resources.registerTemplate("UIScreens/Language", languages);
}

}  // namespace varnel
