/*
 * Builds the two reward screens: the offer to play on after a finished game, and the house video
 * with its slides and countdown. Each builder returns an inactive root and gives refs to its ring,
 * seconds text and other moving parts to the SecondChance or HouseVideo component on that root,
 * which runs the screen from then on. Both use the same countdown ring, whose holder is handed
 * back so that a screen can fill it and move it as one. Portrait places are set as the nodes are
 * made, and landscape places are added at the end of each builder.
 */
#include <string>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/sfx.h"
#include "presentation/theme_manager.h"
#include "rewards/house_video.h"
#include "rewards/second_chance.h"
#include "shell/input_manager.h"
#include "shell/window_transition.h"
#include "templates/dialog_frame.h"
#include "templates/screen_templates.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

const plat::Color kNavy{0.16f, 0.19f, 0.36f, 1};

// A countdown ring: a faint full track under the ring that empties.
plat::Image* countdownRing(plat::Scene& s, plat::Node* parent, float size, plat::Vec2 pos, plat::Node*& centre) {
  // The holder goes back through `centre`, so that the caller can add things inside the ring and
  // move the whole. The returned image is only the part that empties.
  plat::Node* holder = ui::box(s, parent, "Countdown", {size, size}, pos);
  plat::Node* track = ui::box(s, holder, "Track", {size, size});
  ui::image(track, "ring", plat::Color{1, 1, 1, 0.16f});
  themeImage(track, plat::Color{1, 1, 1, 0.16f}, plat::Color{0.16f, 0.20f, 0.40f, 0.14f});
  plat::Node* fill = ui::box(s, holder, "timeFill", {size, size});
  plat::Image* ring = ui::image(fill, "ring", ui::palette().accent);
  themeImage(fill, ui::palette().accent, plat::Color{0.95f, 0.62f, 0.10f, 1});
  // The fill starts at the top and runs anticlockwise, so as it shrinks the gap opens at the top
  // and grows clockwise, like a clock hand. At 0.75 the upper right quarter is empty.
  ring->fillMethod = plat::FillMethod::Radial360;
  ring->fillOrigin = plat::FillOrigin::Top;
  ring->fillClockwise = false;
  centre = holder;
  return ring;
}

// ---- The second-chance offer ---------------------------------------------------

plat::Node* secondChance(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = ui::stretch(s, parent, "SecondChance");
  root->setActive(false);
  // The backdrop keeps presses away from the finished game beneath.
  plat::Image* backdrop = ui::image(root, "", ui::palette().dim, true);
  plat::Node* panel = ui::box(s, root, "Panel", {600, 820}, {0, 20});
  ui::image(panel, "panel", kNavy, true);
  themed::panel(panel);
  WindowTransition::attach(root, backdrop, panel);
  fitPanelInLandscape(panel, 820);
  auto* offer = root->addComponent<SecondChance>();
  plat::Ref<SecondChance> r = offer->ref<SecondChance>();
  // Wraps a SecondChance method as a click handler. The component is tested first, so a press on a
  // dead screen never reaches the input gate, and a press the gate refuses makes no sound and
  // calls nothing. The sound is played before the method runs, so it does not depend on what the
  // method does to the screen.
  auto gated = [r](void (SecondChance::*fn)()) {
    return [r, fn] {
      SecondChance* sc = r.get();
      if (!sc || !InputManager::gate()) return;
      playSfx(sc->scene(), "SFX_ButtonClick");
      (sc->*fn)();
    };
  };

  themed::title(&ui::text(s, panel, "Title", plat::tr("Second chance?"), 58, {540, 90}, {0, 320})->node());
  plat::Text* message = ui::text(s, panel, "Message", plat::tr("Watch a short video and play on\nwith a fresh tray."),
                                 32, {540, 100}, {0, 228}, ui::palette().muted, plat::HAlign::Center, false);
  themed::muted(&message->node());

  // Set by countdownRing on the next line; the bomb and the seconds become its children, so they
  // follow the ring in either layout.
  plat::Node* holder = nullptr;
  offer->timeFill = countdownRing(s, panel, 250, {0, 40}, holder)->ref<plat::Image>();
  // The bomb that ended the game sits in the ring, with the seconds left.
  plat::Node* bomb = ui::box(s, holder, "Bomb", {112, 112}, {0, 18});
  // The bomb is raised by 18 to leave room for the seconds, which are centred 62 below the middle.
  // Both stay within the ring's radius of 125.
  ui::image(bomb, "button_round", plat::Color{0.86f, 0.30f, 0.32f, 1});
  ui::image(ui::box(s, bomb, "Icon", {66, 66}), "icon_bomb");
  offer->txtSeconds =
      ui::text(s, holder, "txtSeconds", plat::Label::number(5), 44, {120, 56}, {0, -62}, ui::palette().accent)
          ->ref<plat::Text>();
  themed::badgeText(&offer->txtSeconds->node());

  // The button's own label is left empty, because an icon and a text share the pill: the icon is
  // centred at -130 and the text is moved 30 to the right to make up for it.
  plat::Button* accept = ui::button(s, panel, "SecondChanceButton", "button_pill_green", {440, 116}, {0, -180}, {},
                                    gated(&SecondChance::OnButtonSecondChancePressed));
  ui::image(ui::box(s, &accept->node(), "Icon", {54, 54}, {-130, 2}), "icon_play");
  ui::text(s, &accept->node(), "Label", plat::tr("Play on"), 46, {300, 100}, {30, 2})->wrap = false;
  offer->btnSecondChance = accept->ref<plat::Button>();
  plat::Button* no = ui::button(s, panel, "NoThanksButton", "button_pill_orange", {300, 84}, {0, -310},
                                plat::tr("No thanks"), gated(&SecondChance::OnButtonNoThanksPressed));
  offer->btnNoThanks = no->ref<plat::Button>();
  // A wide window: the ring on the left, the words and the buttons on the
  // right, at full size.
  plat::placeInLandscape(panel, {0, 10}, plat::Vec2{1000, 580}, 1);
  // Names of the panel's direct children. Countdown carries the track, the fill, the bomb and the
  // seconds with it. A name that matches no child is skipped without notice, so renaming a node
  // above leaves it in its portrait place until this table is changed too.
  const struct {
    const char* path;
    plat::Vec2 at;
  } wide[] = {{"Title", {0, 210}},
              {"Message", {200, 100}},
              {"Countdown", {-250, -40}},
              {"SecondChanceButton", {200, -40}},
              {"NoThanksButton", {200, -170}}};
  for (const auto& w : wide)
    if (plat::Node* n = panel->findChild(w.path)) plat::placeInLandscape(n, w.at);
  return root;
}

// ---- The house video -------------------------------------------------------------

struct Slide {
  // Also the name of the slide's node, and the text miniBoard compares to decide on the bomb and
  // the bar. Renaming Boom or Time here means changing it there.
  const char* name;
  plat::Msg title;
  plat::Msg line;
  const char* icon;
  plat::Color tint;
  // Picks the hexagonal cell and gem images and the staggered rows in miniBoard.
  bool hex;
};

// The order here is the order of the video's slide list, and each slide's index also varies the
// gems on its little board.
const Slide kSlides[] = {
    {"Classic",
     plat::trc("mode", "Classic"),
     plat::tr("Fill a row or a column to clear it"),
     "icon_mode_classic",
     {0.24f, 0.50f, 0.96f, 1},
     false},
    {"Hexa",
     plat::trc("mode", "Hexa"),
     plat::tr("Sixty-one cells, three ways to line up"),
     "icon_mode_hexa",
     {0.60f, 0.36f, 0.92f, 1},
     true},
    {"Boom",
     plat::trc("mode", "Boom"),
     plat::tr("Clear the bombs before they go off"),
     "icon_mode_boom",
     {0.92f, 0.32f, 0.36f, 1},
     false},
    {"Time",
     plat::trc("mode", "Time"),
     plat::tr("Cleared lines charge the power bar"),
     "icon_mode_time",
     {0.97f, 0.60f, 0.18f, 1},
     false},
};

// miniBoard takes the index modulo a literal 6, so that number must follow the length of this
// list. Each name also needs an image with "Hex" added, for the hexagonal slide.
const char* const kGems[] = {"GemBlue", "GemDark", "GemGreen", "GemPink", "GemYellow", "GemRed"};

// A little board of the mode: a line about to clear, in its own gems.
void miniBoard(plat::Scene& s, plat::Node* slide, const Slide& m, int index) {
  plat::Node* board = ui::box(s, slide, "Board", {420, 200}, {0, -175});
  const float cell = 58;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) {
      // Column 2.5 is the middle of the six, so square cells run from -145 to 145. On the
      // hexagonal board the columns are slightly closer and the odd row, the middle one, moves
      // half a step right.
      const float x = (c - 2.5f) * (m.hex ? cell * 0.98f : cell) + (m.hex ? (r % 2) * cell * 0.49f : 0);
      // Row 0 is at the top, as y grows upwards: 58, 0 and -58 for square cells.
      const float y = (1 - r) * (m.hex ? cell * 0.86f : cell);
      // A hexagonal cell is about 62 high while its rows are only about 50 apart, so the rows
      // interlock.
      plat::Node* n = ui::box(s, board, "Cell", {cell - 4, m.hex ? (cell - 4) * 1.15f : cell - 4}, {x, y});
      // The middle row is the line the showcase clears; the rest is scattered.
      const bool filled = r == 1 || (r * 7 + c * 3 + index) % 4 == 0;
      // For slide 0 the scatter rule fills columns 0 and 4 of the top row and column 2 of the
      // bottom one. The index shifts the pattern from slide to slide.
      if (filled) {
        // Six neighbouring columns run through all six gems once, so the full line shows each
        // colour. On slide 0 the middle row starts at GemDark and ends at GemBlue.
        std::string gem = kGems[(c + r + index * 2) % 6];
        if (m.hex) gem += "Hex";
        ui::image(n, gem);
      } else {
        ui::image(n, m.hex ? "cell_hex" : "cell", plat::Color{1, 1, 1, 0.55f});
      }
    }
  // Made into a string because comparing two char pointers would compare addresses, not letters.
  if (std::string(m.name) == "Boom") {
    // Half a cell right of the middle is column 3 of the full row, so the bomb covers that gem.
    plat::Node* bomb = ui::box(s, board, "Bomb", {54, 54}, {cell * 0.5f, 0});
    ui::image(bomb, "button_round", plat::Color{0.86f, 0.30f, 0.32f, 1});
    ui::image(ui::box(s, bomb, "Icon", {34, 34}), "icon_bomb");
  }
  if (std::string(m.name) == "Time") {
    // Hung on the slide, not the board, as it lies at the board's lower edge, near -275, and still
    // inside the stage, which ends at -350.
    plat::Node* bar = ui::box(s, slide, "Bar", {380, 40}, {0, -292});
    ui::image(bar, "bar_frame");
    plat::Node* fillNode = ui::box(s, bar, "Fill", {368, 30});
    plat::Image* fill = ui::image(fillNode, "bar_fill");
    fill->fillMethod = plat::FillMethod::Horizontal;
    fill->fillOrigin = plat::FillOrigin::Left;
    // A fixed picture of a bar mostly charged: 0.8 of 368 shows about 294 units.
    fill->setFillAmount(0.8f);
  }
}

plat::Node* houseVideo(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = ui::stretch(s, parent, "HouseVideo");
  root->setActive(false);
  // Full screen and opaque, as a video is; it takes every press.
  ui::image(root, "background_dark", plat::Color::white(), true);
  themeImage(root, plat::Color::white(), plat::Color::white(), "background_dark", "background_light");
  auto* video = root->addComponent<HouseVideo>();
  plat::Ref<HouseVideo> r = video->ref<HouseVideo>();

  plat::Node* tag = ui::box(s, root, "Sponsored", {300, 56});
  ui::anchorTop(tag, 70);
  // anchorTop is given only the distance from the top, so the sideways place is set afterwards.
  // The close button below does the same on the other side.
  tag->rect().anchoredPosition.x = -180;
  ui::image(tag, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.75f});
  themed::badge(tag);
  themed::badgeText(
      &ui::text(s, tag, "Label", plat::tr("Varnel presents"), 26, {290, 50}, {0, 1}, ui::palette().accent)->node());

  plat::Button* close = ui::iconButton(
      s, root, "VideoCloseButton", "icon_close", 88, {0, 0},
      [r] {
        if (HouseVideo* v = r.get()) v->OnCloseButtonPressed();
      },
      plat::Color{0.78f, 0.26f, 0.32f, 1});
  ui::anchorTop(&close->node(), 76);
  close->node().rect().anchoredPosition.x = 280;

  plat::Node* stage = ui::box(s, root, "Stage", {620, 700}, {0, 50});
  ui::image(stage, "panel", kNavy, true);
  themed::panel(stage);
  // All the slides are built at once, stacked in the same place and hidden, so the stage is empty
  // until one is switched on. They must be added in table order, since the video knows them only
  // by their place in its list.
  for (int i = 0; i < int(std::size(kSlides)); ++i) {
    const Slide& m = kSlides[i];
    plat::Node* slide = ui::box(s, stage, m.name, {620, 700});
    plat::Node* card = ui::box(s, slide, "Card", {230, 230}, {0, 180});
    ui::image(card, "mode_card", m.tint);
    ui::image(ui::box(s, card, "Icon", {124, 124}, {0, 6}), m.icon);
    themed::title(&ui::text(s, slide, "Title", m.title, 66, {560, 90}, {0, 10})->node());
    themed::muted(
        &ui::text(s, slide, "Line", m.line, 30, {580, 50}, {0, -55}, ui::palette().muted, plat::HAlign::Center, false)
             ->node());
    miniBoard(s, slide, m, i);
    slide->setActive(false);
    video->slides.push_back(slide->ref());
  }

  plat::Node* holder = nullptr;
  video->ring = countdownRing(s, root, 150, {0, 0}, holder)->ref<plat::Image>();
  // The holder is anchored rather than the returned image, so the track, the fill and the seconds
  // stay together.
  ui::anchorBottom(holder, 170);
  video->txtSeconds =
      ui::text(s, holder, "txtSeconds", plat::Label::number(5), 56, {120, 80}, {0, 2}, ui::palette().accent)
          ->ref<plat::Text>();
  themed::badgeText(&video->txtSeconds->node());
  plat::Text* hint = ui::text(s, root, "Reward", plat::tr("Watch to the end for your reward"), 30, {600, 50}, {0, 0},
                              ui::palette().muted, plat::HAlign::Center, false);
  ui::anchorBottom(&hint->node(), 66);
  themed::muted(&hint->node());

  // A wide window: the slides on the left, the countdown and the close on the right.
  plat::placeInLandscape(stage, {-220, 0}, std::nullopt, 0.9f);
  plat::placeInLandscape(holder, {380, 20});
  // Narrowed from 600 to 480, so that it spans 140 to 620 around its centre. The stage, at 0.9 of
  // its size, ends at 59, so the two stay apart.
  plat::placeInLandscape(&hint->node(), {380, -150}, plat::Vec2{480, 50});
  plat::placeInLandscape(tag, {300, 300});
  plat::placeInLandscape(&close->node(), {570, 300});
  return root;
}

}  // namespace

void registerRewardScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/SecondChance", secondChance);
  resources.registerTemplate("UIScreens/HouseVideo", houseVideo);
}

}  // namespace varnel
