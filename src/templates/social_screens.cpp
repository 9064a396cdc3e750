// The rate-us prompt, the review dialog and the leaderboard screen.
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "persistence/constants.h"
#include "presentation/theme_manager.h"
#include "rewards/leaderboard_screen.h"
#include "rewards/rate_us.h"
#include "templates/dialog_frame.h"
#include "templates/screen_templates.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

// The colour given at creation equals the dark one in themed::muted, which then adds the light
// theme's counterpart. The node is named "Message", so a second one on the same panel could not be
// told apart by name.
plat::Text* message(plat::Scene& s, plat::Node* panel, plat::Msg text, float y) {
  plat::Text* t =
      ui::text(s, panel, "Message", text, 34, {520, 110}, {0, y}, ui::palette().muted, plat::HAlign::Center, false);
  themed::muted(&t->node());
  return t;
}

// A row of five pictures with no click handler: ui::image leaves raycast off by default, so they
// take no taps. Offsets run -140, -70, 0, 70, 140, and a star 58 wide leaves 12 to the next.
void stars(plat::Scene& s, plat::Node* panel, float y) {
  plat::Node* row = ui::box(s, panel, "Stars", {360, 64}, {0, y});
  for (int i = 0; i < 5; ++i) {
    plat::Node* star = ui::box(s, row, "Star" + std::to_string(i), {58, 58}, {float(i - 2) * 70.0f, 0});
    ui::image(star, "icon_rate", ui::palette().accent);
  }
}

// Turns a member function without arguments into a click handler. It holds a Ref instead of a raw
// pointer, so once the component is gone r.get() is null and the click does nothing.
template <class C>
std::function<void()> call(plat::Ref<C> r, void (C::*fn)()) {
  return [r, fn] {
    if (C* c = r.get()) (c->*fn)();
  };
}

// Both answers go to one method that takes a bool, so the buttons use lambdas; call() fits only
// methods without arguments.
plat::Node* rateUs(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "RateUs", {600, 560}, panel);
  auto* prompt = root->addComponent<RateUs>();
  plat::Ref<RateUs> r = prompt->ref<RateUs>();
  themed::title(&ui::text(s, panel, "Title", plat::tr("Enjoying Varnel?"), 56, {540, 80}, {0, 200})->node());
  stars(s, panel, 105);
  message(s, panel, plat::tr("A rating in the store helps us a lot. It only takes a moment."), -10);
  ui::button(s, panel, "RateNowButton", "button_pill_green", {240, 100}, {-135, -170}, plat::tr("Rate"), [r] {
    if (RateUs* p = r.get()) p->OnButtonRateUs(true);
  });
  ui::button(s, panel, "RateLaterButton", "button_pill_blue", {240, 100}, {135, -170}, plat::tr("Later"), [r] {
    if (RateUs* p = r.get()) p->OnButtonRateUs(false);
  });
  return root;
}

// Has the layout of rateUs with other words, but its component has a separate method for either
// answer, so call() can bind them directly.
plat::Node* review(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "ReviewDialog", {600, 560}, panel);
  plat::Ref<ReviewDailogue> r = root->addComponent<ReviewDailogue>()->ref<ReviewDailogue>();
  themed::title(&ui::text(s, panel, "Title", plat::tr("Like Varnel?"), 56, {540, 80}, {0, 200})->node());
  stars(s, panel, 105);
  message(s, panel, plat::tr("Tell other players what you think with a review in the store."), -10);
  ui::button(s, panel, "ReviewYesButton", "button_pill_orange", {240, 100}, {-135, -170}, plat::tr("Review"),
             call(r, &ReviewDailogue::OnYesButtonPressed));
  ui::button(s, panel, "ReviewNextTimeButton", "button_pill_blue", {240, 100}, {135, -170}, plat::tr("Not now"),
             call(r, &ReviewDailogue::OnNextTimeButtonPressed));
  return root;
}

// One board's block: a header with the mode's icon, then up to five rows.
void boardSection(plat::Scene& s, plat::Node* panel, LeaderboardScreen::Board& b, plat::Msg heading, const char* icon,
                  float top) {
  // The node's name comes from b.title, so the title must be set before this runs, and
  // leaderboard() later looks for "ClassicBoard" and "HexaBoard". The section is 330 high and
  // centred 150 under `top`: a top of 300 spans 315 to -15, and a top of -60 spans -45 to -375,
  // leaving 30 between the two boards.
  plat::Node* section = ui::box(s, panel, b.title + "Board", {520, 330}, {0, top - 150});
  plat::Node* header = ui::box(s, section, "Header", {300, 64}, {0, 135});
  ui::image(header, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.75f});
  themed::badge(header);
  plat::Node* mark = ui::box(s, header, "Icon", {44, 44}, {-100, 0});
  ui::image(mark, icon, ui::palette().accent);
  // An image cannot take the text colours of themed::badgeText, so the same pair is repeated here
  // to keep the icon and the heading alike. A change to one belongs in both.
  themeImage(mark, ui::palette().accent, plat::Color{0.78f, 0.50f, 0.04f, 1});
  themed::badgeText(&ui::text(s, header, "Title", heading, 34, {200, 56}, {20, 0}, ui::palette().accent)->node());
  // Rows are 48 high and 54 apart, at 70, 16, -38, -92 and so on down the section.
  for (int i = 0; i < LeaderboardScreen::kRows; ++i) {
    plat::Node* row = ui::box(s, section, "Row" + std::to_string(i), {480, 48}, {0, 70 - float(i) * 54});
    plat::Text* rank = ui::text(s, row, "Rank", {}, 30, {60, 46}, {-200, 0}, ui::palette().accent);
    // The best score stands out; the others read as the list beneath it.
    if (i == 0)
      themed::badgeText(&rank->node());
    else
      themed::muted(&rank->node());
    // The name is the same in every row; rank and score are what differ.
    themed::muted(&ui::text(s, row, "Name", plat::tr("You"), 30, {160, 46}, {-80, 0}, ui::palette().muted,
                            plat::HAlign::Left, false)
                       ->node());
    plat::Text* score =
        ui::text(s, row, "Score", {}, 34, {220, 46}, {120, 0}, plat::Color::white(), plat::HAlign::Right);
    themed::title(&score->node());
    // Rows start hidden, with rank and score still empty, so a board with fewer scores than rows
    // shows no blank lines.
    row->setActive(false);
    // Stored by index, so entry i of the three arrays belongs to the same row.
    b.row[i] = row->ref();
    b.rank[i] = rank->ref<plat::Text>();
    b.score[i] = score->ref<plat::Text>();
  }
  // Stands at 70, exactly where row 0 is, so the two must not be visible together. It starts
  // visible while the rows start hidden.
  plat::Text* empty = ui::text(s, section, "Empty", plat::tr("No scores yet"), 30, {480, 48}, {0, 70},
                               ui::palette().muted, plat::HAlign::Center, false);
  themed::muted(&empty->node());
  b.empty = empty->node().ref();
}

plat::Node* leaderboard(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "Leaderboard", {620, 940}, panel);
  auto* view = root->addComponent<LeaderboardScreen>();
  plat::Ref<LeaderboardScreen> r = view->ref<LeaderboardScreen>();
  themed::title(&ui::text(s, panel, "Title", plat::tr("Leaderboard"), 60, {420, 100}, {-10, 380})->node());
  ui::iconButton(s, panel, "LeaderboardCloseButton", "icon_close", 88, {250, 410},
                 call(r, &LeaderboardScreen::OnCloseButtonPressed), plat::Color{0.78f, 0.26f, 0.32f, 1});
  // Sized first because the boards are then filled by index and handed to boardSection by
  // reference; adding a board during that work could move them.
  view->boards.resize(2);
  view->boards[0].id = Constants::LeaderboardScoreIDClassic;
  // Used for the node's name and not translated. The heading the player reads is passed to
  // boardSection as a message of its own.
  view->boards[0].title = "Classic";
  view->boards[1].id = Constants::LeaderboardScoreIDHexa;
  view->boards[1].title = "Hexa";
  boardSection(s, panel, view->boards[0], plat::trc("mode", "Classic"), "icon_mode_classic", 300);
  boardSection(s, panel, view->boards[1], plat::trc("mode", "Hexa"), "icon_mode_hexa", -60);
  // A wide window: the two boards side by side, at full size.
  plat::placeInLandscape(panel, {0, 10}, plat::Vec2{1160, 580}, 1);
  if (plat::Node* n = panel->findChild("Title")) plat::placeInLandscape(n, {-10, 215});
  if (plat::Node* n = panel->findChild("LeaderboardCloseButton")) plat::placeInLandscape(n, {520, 245});
  // Sections are 520 wide, so centres at -280 and 280 leave 40 between them and 40 to either edge
  // of the 1160 wide panel.
  if (plat::Node* n = panel->findChild("ClassicBoard")) plat::placeInLandscape(n, {-280, -30});
  if (plat::Node* n = panel->findChild("HexaBoard")) plat::placeInLandscape(n, {280, -30});
  return root;
}

}  // namespace

// The template paths match the names given to dialogFrame in the builders: RateUs, ReviewDialog
// and Leaderboard.
void registerSocialScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/RateUs", rateUs);
  resources.registerTemplate("UIScreens/ReviewDialog", review);
  resources.registerTemplate("UIScreens/Leaderboard", leaderboard);
}

}  // namespace varnel
