#include "shell/settings_screens.h"

#include "engine/button.h"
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
  ui::button(s, panel, "CloseButton", "button_pill_orange", {300, 84}, {0, y}, plat::tr("Close"), [d] {
    if (d) d->OnCloseButtonPressed();
  });
}

plat::Node* settings(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "Settings", {600, 880}, panel);
  auto* screen = root->addComponent<SettingsScreen>();
  plat::Ref<SettingsScreen> r = screen->ref<SettingsScreen>();
  themed::title(&ui::text(s, panel, "Title", plat::tr("Settings"), 56, {540, 80}, {0, 360})->node());
  switchButtons(s, panel, {0, 240});
  plat::Button* motion = ui::button(
      s, panel, "ReduceMotionButton", "button_pill", {460, 96}, {0, 110}, {},
      [r] {
        if (r) r->OnReduceMotionPressed();
      },
      plat::Color{0.20f, 0.24f, 0.46f, 1});
  screen->txtReduceMotion =
      ui::text(s, &motion->node(), "Label", plat::tr("Reduce motion off"), 96 * 0.42f, {460, 96}, {0, 2})
          ->ref<plat::Text>();
  // The look switches act on the game's cells at once.
  const struct {
    const char* name;
    const char* key;
    plat::Msg on, off;
  } looks[] = {
      {"HighContrastButton", PlaySettings::kHighContrast, plat::tr("High contrast on"), plat::tr("High contrast off")},
      {"LargeGemsButton", PlaySettings::kLargeGems, plat::tr("Large gems on"), plat::tr("Large gems off")}};
  for (int i = 0; i < 2; ++i) {
    plat::Button* b = ui::button(s, panel, looks[i].name, "button_pill", {460, 96}, {0, -5 - 110.0f * float(i)},
                                 looks[i].off, nullptr, plat::Color{0.20f, 0.24f, 0.46f, 1});
    auto* sw = b->node().addComponent<SettingSwitch>();
    sw->key = looks[i].key;
    sw->labelOn = looks[i].on;
    sw->labelOff = looks[i].off;
    if (plat::Node* label = b->node().findChild("Label"))
      sw->text = label->getComponent<plat::Text>()->ref<plat::Text>();
  }
  ui::button(s, panel, "StatisticsButton", "button_pill_green", {460, 96}, {0, -230}, plat::tr("Statistics"), [r] {
    if (r) r->OnStatisticsPressed();
  });
  closeButton(s, panel, root, -355);
  return root;
}

plat::Node* statistics(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "Statistics", {640, 900}, panel);
  auto* screen = root->addComponent<StatisticsScreen>();
  plat::Ref<StatisticsScreen> r = screen->ref<StatisticsScreen>();
  themed::title(&ui::text(s, panel, "Title", plat::tr("Statistics"), 56, {560, 80}, {0, 375})->node());
  screen->txtPage = ui::text(s, panel, "Page", {}, 40, {360, 70}, {0, 290})->ref<plat::Text>();
  themed::title(&screen->txtPage->node());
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

  const plat::Msg names[StatisticsScreen::kRows] = {plat::tr("Games played"), plat::trc("statistics", "Best"),
                                                    plat::tr("Average"), plat::tr("Lines cleared"),
                                                    plat::tr("Longest streak")};
  for (int i = 0; i < StatisticsScreen::kRows; ++i) {
    const float y = 200.0f - float(i) * 62.0f;
    plat::Node* row = ui::box(s, panel, std::string("Row") + std::to_string(i), {540, 56}, {0, y});
    themed::muted(
        &ui::text(s, row, "Name", names[i], 32, {340, 56}, {-100, 0}, ui::palette().muted, plat::HAlign::Left, false)
             ->node());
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
  for (int i = 0; i < StatisticsScreen::kBars; ++i) {
    plat::Node* bar = ui::box(s, chart, std::string("Bar") + std::to_string(i), {36, 4},
                              {-234.0f + float(i) * 52.0f, -StatisticsScreen::kChartHeight / 2});
    bar->rect().pivot = {0.5f, 0.0f};
    ui::image(bar, "", ui::palette().accent);
    bar->setActive(false);
    screen->bars.push_back(bar->ref());
  }
  plat::Text* empty = ui::text(s, chart, "Empty", plat::tr("No games yet"), 30, {500, 60}, {}, ui::palette().muted,
                               plat::HAlign::Center, false);
  themed::muted(&empty->node());
  screen->txtEmpty = empty->ref<plat::Text>();
  // Halfway between the chart and the panel's edge, clear of both.
  closeButton(s, panel, root, -360);
  return root;
}

}  // namespace

void registerSettingsScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/Settings", settings);
  resources.registerTemplate("UIScreens/Statistics", statistics);
}

}  // namespace varnel
