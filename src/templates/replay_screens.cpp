/*
 * Builds the replay screens: a dialog for a replay that cannot be shown, a paged list of kept
 * games, and the controls laid over a game screen during a replay. The two dialogs are templates
 * built on request, while the controls are attached straight to the content node of an existing
 * game screen. The builders lay out nodes and hand refs to ReplayList, CommonDialog or
 * ReplayViewer, which work with them from then on. Button callbacks hold a ref to their component
 * and test it at each press, so a press after the component is gone does nothing.
 */
#include "templates/replay_screens.h"

#include <string_view>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/play_settings.h"
#include "replay/replay_list.h"
#include "replay/replay_viewer.h"
#include "shell/common_dialog.h"
#include "templates/dialog_frame.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

// The game's own parts that the viewer's controls stand in for.
constexpr const char* kPause = "TopBar/PauseButton";
constexpr const char* kBest = "TopBar/Best";
constexpr const char* kHint = "TopBar/BoosterHint";
// The order matters: play, step, speed and save take these places by index, 0 to 3. The paths are
// looked up from the screen's content node.
constexpr const char* kBoosters[] = {"BoosterBar/btnBoom", "BoosterBar/btnClearRow", "BoosterBar/btnClearColumn",
                                     "BoosterBar/btnVideo"};

// A round control in a booster's place: sized as the booster buttons are
// before the layout, which then gives it the booster's size.
plat::Button* control(plat::Scene& s, plat::Node* parent, const char* name, const char* icon, plat::Color base,
                      std::function<void()> onClick) {
  constexpr float kSize = 112;
  plat::Button* b =
      ui::button(s, parent, name, "button_round", {kSize, kSize}, {}, plat::Label(), std::move(onClick), base);
  // The icon takes half the button, 56 units. Without an icon name no Icon child exists, and the
  // caller puts its own content there, as the speed button does with its text.
  if (icon) ui::image(ui::box(s, &b->node(), "Icon", {kSize * 0.5f, kSize * 0.5f}), icon);
  return b;
}

plat::Node* problem(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "ReplayProblem", {620, 520}, panel);
  themed::title(
      &ui::text(s, panel, "Title", plat::tr("This replay cannot be watched"), 46, {560, 80}, {0, 170})->node());
  plat::Text* text = ui::text(s, panel, "Message", plat::Label(), 30, {540, 220}, {0, 20}, ui::palette().muted,
                              plat::HAlign::Center, false);
  // The message comes from outside this builder, so it is shown as plain text. It is empty until
  // something writes to it through the dialog's MessageText.
  text->richText = false;
  themed::muted(&text->node());
  auto* dialog = root->addComponent<CommonDialog>();
  dialog->MessageText = text->ref<plat::Text>();
  plat::Ref<CommonDialog> d = dialog->ref<CommonDialog>();
  ui::button(s, panel, "CloseButton", "button_pill_orange", {300, 96}, {0, -170}, plat::tr("Close"), [d] {
    if (d) d->OnCloseButtonPressed();
  });
  return root;
}

// The kept games of one mode and board, a page at a time.
plat::Node* list(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  // dialogFrame hands back the panel through its last argument. All the content below hangs on the
  // panel, while the components sit on the root.
  plat::Node* root = dialogFrame(s, parent, "Replays", {640, 1000}, panel);
  auto* screen = root->addComponent<ReplayList>();
  plat::Ref<ReplayList> r = screen->ref<ReplayList>();
  // TRANSLATORS: the title of the list of kept games one can watch again.
  themed::title(&ui::text(s, panel, "Title", plat::tr("Replays"), 56, {560, 80}, {0, 425})->node());
  screen->txtBoard = ui::text(s, panel, "Board", plat::Label(), 36, {380, 60}, {0, 345})->ref<plat::Text>();
  themed::title(&screen->txtBoard->node());
  // A fixed set of row buttons serves every page, so a callback passes only its row number and the
  // list works out which game that is. The rows step down by 104 and are 92 high, which leaves a
  // gap of 12. The landscape table below names Replay0 to Replay4, so a change in the number of
  // rows needs a change there too.
  for (int i = 0; i < ReplayList::kRows; ++i) {
    plat::Button* row = ui::button(s, panel, "Replay" + std::to_string(i), "button_pill_blue", {540, 92},
                                   {0, 250 - 104.0f * float(i)}, plat::Label(), [r, i] {
                                     if (r) r->OnRowPressed(i);
                                   });
    // The best game's row wears the crown the best score has everywhere.
    plat::Node* crown = ui::box(s, &row->node(), "Crown", {40, 40}, {-222, 2});
    ui::image(crown, "icon_crown", plat::Color::white());
    // The three parts share the 540 wide button without touching: the crown spans -242 to -202,
    // the date -192 to 98 and the score 100 to 250. Widening one means moving the others.
    plat::Text* when = ui::text(s, &row->node(), "When", plat::Label(), 30, {290, 70}, {-47, 2}, plat::Color::white(),
                                plat::HAlign::Left, false);
    plat::Text* score = ui::text(s, &row->node(), "Score", plat::Label(), 34, {150, 70}, {175, 2}, plat::Color::white(),
                                 plat::HAlign::Right);
    // The order is the row's button, crown, date and score, as the row type expects them.
    screen->rows.push_back({row->node().ref(), crown->ref(), when->ref<plat::Text>(), score->ref<plat::Text>()});
    // Hidden at first, so a row without a game to show leaves no empty button behind.
    row->node().setActive(false);
  }
  // At height 90 this lies between the second row, at 146, and the third, at 42, and overlaps
  // both. It should therefore show only while the rows are hidden.
  plat::Text* empty = ui::text(s, panel, "Empty", plat::tr("No games kept yet"), 32, {540, 80}, {0, 90},
                               ui::palette().muted, plat::HAlign::Center, false);
  themed::muted(&empty->node());
  screen->txtEmpty = empty->ref<plat::Text>();
  const plat::Color round{0.25f, 0.30f, 0.55f, 1};
  // The page is read when the button is pressed, not when it is built, so the step starts from the
  // page then showing. No range is checked here; showPage gets the number as it is.
  screen->previous =
      ui::button(
          s, panel, "ReplaysPreviousButton", "button_round", {84, 84}, {-220, -340}, plat::Label::verbatim("<"),
          [r] {
            if (r) r->showPage(r->page - 1);
          },
          round)
          ->node()
          .ref();
  screen->next = ui::button(
                     s, panel, "ReplaysNextButton", "button_round", {84, 84}, {220, -340}, plat::Label::verbatim(">"),
                     [r] {
                       if (r) r->showPage(r->page + 1);
                     },
                     round)
                     ->node()
                     .ref();
  screen->txtPage =
      ui::text(s, panel, "Page", plat::Label(), 30, {260, 60}, {0, -340}, ui::palette().muted)->ref<plat::Text>();
  themed::muted(&screen->txtPage->node());
  // Here CommonDialog serves only the close button. Its MessageText stays unset, as the list has
  // no message.
  auto* dialog = root->addComponent<CommonDialog>();
  plat::Ref<CommonDialog> d = dialog->ref<CommonDialog>();
  ui::button(s, panel, "CloseButton", "button_pill_orange", {300, 84}, {0, -440}, plat::tr("Close"), [d] {
    if (d) d->OnCloseButtonPressed();
  });
  // A wide window: the rows in two columns at full size, the pages and close
  // under them.
  plat::placeInLandscape(panel, {0, 20}, plat::Vec2{1060, 600}, 1);
  // Names of the panel's children and their landscape places. At 0.86 a row is about 464 wide, so
  // columns centred on -255 and 255 leave some 46 units between them and stay inside the 1060 wide
  // panel. What sits inside a row, such as its crown, moves with it and needs no entry.
  const struct {
    const char* path;
    plat::Vec2 pos;
  } wide[] = {{"Title", {0, 235}},
              {"Board", {0, 170}},
              {"Replay0", {-255, 85}},
              {"Replay1", {-255, -20}},
              {"Replay2", {-255, -125}},
              {"Replay3", {255, 85}},
              {"Replay4", {255, -20}},
              {"Empty", {0, 0}},
              {"ReplaysPreviousButton", {-400, -220}},
              {"Page", {-255, -220}},
              {"ReplaysNextButton", {-110, -220}},
              {"CloseButton", {255, -220}}};
  // The rows are told apart by the length of their names: "Replay0" has seven letters and no other
  // entry does. A new entry with a seven-letter name would be scaled down as well. A name without
  // a node is skipped.
  for (const auto& w : wide)
    if (plat::Node* n = panel->findChild(w.path))
      // The rows a little smaller, two side by side.
      plat::placeInLandscape(n, w.pos, std::nullopt, std::string_view(w.path).size() == 7 ? 0.86f : 1.0f);
  return root;
}

}  // namespace

// Expects the game's own controls to be in `content` already, since they are looked up and hidden
// here. The steps run in order: cover the game, build each control and pair it with the part it
// replaces, place them all, then change the key legend.
ReplayViewer* buildReplayControls(plat::Scene& s, plat::Node* content) {
  plat::Node* root = ui::stretch(s, content, ReplayViewer::kName);
  // Last among its siblings, so that the blocker and the controls lie above the game's own nodes.
  root->setAsLastSibling();
  // Presses on the board and the tray go nowhere while a replay plays.
  ui::image(ui::stretch(s, root, "Blocker"), "", plat::Color{0, 0, 0, 0}, true);
  auto* viewer = root->addComponent<ReplayViewer>();
  viewer->content = content->ref();
  plat::Ref<ReplayViewer> v = viewer->ref<ReplayViewer>();
  // Makes a click handler from a ReplayViewer method. The ref is resolved at each press, so the
  // handler does nothing once the viewer is gone.
  auto call = [v](void (ReplayViewer::*fn)()) {
    return [v, fn] {
      if (ReplayViewer* r = v.get()) (r->*fn)();
    };
  };
  // Pairs a control with the game part whose place it takes. The pair is recorded even if that
  // part is not found. Only a part that was itself active is hidden and listed in `hidden`, so the
  // list never holds one the game had already switched off, and showing the listed parts again
  // brings back just what was visible before.
  auto stand = [&](plat::Node* mine, const char* in, bool keepSize = true) {
    viewer->stands.push_back({mine->ref(), in, keepSize});
    if (plat::Node* theirs = content->find(in); theirs && theirs->activeSelf()) {
      theirs->setActive(false);
      viewer->hidden.push_back(theirs->ref());
    }
  };

  stand(&ui::iconButton(s, root, "ReplayBackButton", "icon_back", 92, {}, call(&ReplayViewer::OnBackPressed))->node(),
        kPause);
  plat::Node* progress = ui::box(s, root, "ReplayProgress", {200, 70});
  ui::image(progress, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.75f});
  themed::badge(progress);
  viewer->txtProgress =
      ui::text(s, progress, "Text", plat::Label(), 32, {180, 60}, {0, 1}, ui::palette().accent)->ref<plat::Text>();
  themed::badgeText(&viewer->txtProgress->node());
  stand(progress, kBest);

  plat::Button* play = control(s, root, "ReplayPlayButton", "icon_pause", plat::Color{0.20f, 0.62f, 0.42f, 1},
                               call(&ReplayViewer::OnPlayPressed));
  viewer->playButton = play->ref<plat::Button>();
  // The chain has no null checks: it relies on `control` making an Icon child, which it does only
  // when given an icon name, as it is for this button.
  viewer->playIcon = play->node().findChild("Icon")->getComponent<plat::Image>()->ref<plat::Image>();
  stand(&play->node(), kBoosters[0]);
  stand(&control(s, root, "ReplayStepButton", "icon_step", plat::Color{0.22f, 0.50f, 0.80f, 1},
                 call(&ReplayViewer::OnStepPressed))
             ->node(),
        kBoosters[1]);
  plat::Button* speed = control(s, root, "ReplaySpeedButton", nullptr, plat::Color{0.90f, 0.58f, 0.16f, 1},
                                call(&ReplayViewer::OnSpeedPressed));
  viewer->txtSpeed = ui::text(s, &speed->node(), "Label", plat::Label(), 40, {100, 80}, {0, 2})->ref<plat::Text>();
  stand(&speed->node(), kBoosters[2]);
  stand(&control(s, root, "ReplaySaveButton", "icon_save", plat::Color{0.62f, 0.42f, 0.86f, 1},
                 call(&ReplayViewer::OnSavePressed))
             ->node(),
        kBoosters[3]);

  // Notices (where a saved replay went) under the top bar, across the screen.
  plat::Text* notice = ui::text(s, root, "ReplayNotice", plat::Label(), 26, {660, 80}, {}, ui::palette().accent,
                                plat::HAlign::Center, false);
  notice->richText = false;
  themed::badgeText(&notice->node());
  notice->node().setActive(false);
  viewer->txtNotice = notice->ref<plat::Text>();
  // Added directly rather than through `stand`, because the notice borrows the hint's place
  // without hiding the hint here.
  viewer->stands.push_back({notice->node().ref(), kHint, false});

  // Must come after the last entry in `stands`; a control added later would miss this first
  // placement.
  viewer->placeControls();
  // The legend tells the viewer's keys.
  if (plat::Node* legend = content->findChild("KeyLegend"))
    if (auto* keys = legend->getComponent<KeyLegend>()) {
      // The game's own legend lines are taken before setKeys puts the replay keys in. In the other
      // order they could no longer be told from the replay's.
      viewer->legend = keys->ref<KeyLegend>();
      viewer->legendOne = keys->oneLine;
      viewer->legendTwo = keys->twoLines;
      // TRANSLATORS: the replay viewer's keys; "Arrows", "Enter", "Esc", "B", "U" and "1 2 4" are the keys pressed.
      keys->setKeys(plat::tr("Arrows choose   Enter press   Esc back   B play or pause   U step   1 2 4 speed"),
                    // TRANSLATORS: the replay viewer's keys of the line above, broken onto two lines.
                    plat::tr("Arrows choose   Enter press   Esc back\nB play or pause   U step   1 2 4 speed"));
    }
  return viewer;
}

void registerReplayScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/ReplayProblem", problem);
  resources.registerTemplate("UIScreens/Replays", list);
}

}  // namespace varnel
