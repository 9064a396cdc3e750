#include "app/web_query.h"

#include <emscripten.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/game_commands.h"
#include "app/key_commands.h"
#include "board/block.h"
#include "engine/engine.h"
#include "gameplay/game_play.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {

plat::Engine* g_engine = nullptr;
// Made at the first question, so a player's page keeps no log for it.
std::unique_ptr<Driver> g_driver;
// Owns the text behind the pointer varnel_query returns, so that pointer is good until the next
// call replaces the string.
std::string g_answer;

nlohmann::json point(const Driver& d, const plat::Node* node) {
  if (!node) return nullptr;
  const plat::Vec2 p = d.screenPointOf(*node);
  return nlohmann::json::array({p.x, p.y});
}

std::string answer(const std::string& line) {
  if (!g_engine) return "error: the game has not started";
  if (!g_driver) {
    // Frames are the browser's: a question never runs one.
    g_driver = std::make_unique<Driver>(
        *g_engine,
        Driver::Hooks{[] {},
                      [](const std::string&) { return std::string("no screenshots here; the page takes them"); }});
    addGameCommands(*g_driver);
    addKeyCommands(*g_driver);
  }
  std::istringstream words(line);
  std::string verb, name;
  words >> verb >> name;
  if (verb == "dump" || (verb == "prefs" && name == "get")) return g_driver->execute(line).text;
  if (verb == "locate" && !name.empty()) return point(*g_driver, g_engine->scene().find(name)).dump();
  if (verb == "anchor") {
    const GamePlay* gp = GamePlay::instance();
    const plat::Node* piece = gp ? gp->SelectedObject.get() : nullptr;
    const Block* b = piece ? piece->getComponent<Block>() : nullptr;
    return point(*g_driver, b ? b->ObjectDetails.ColliderObject.get() : nullptr).dump();
  }
  return "error: unknown question \"" + line + "\"";
}

}  // namespace

void answerWebQueries(plat::Engine& engine) { g_engine = &engine; }

}  // namespace varnel

// The screen on top ("MainScreen", "GamePlay", ...), asked often by the
// page to show its own buttons over the main screen only: cheaper than a dump.
extern "C" EMSCRIPTEN_KEEPALIVE const char* varnel_top_screen() {
  const auto* gc = varnel::GameController::instance();
  const std::vector<std::string> names = gc ? gc->stackNames() : std::vector<std::string>{};
  varnel::g_answer = names.empty() ? std::string() : names.back();
  return varnel::g_answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* varnel_query(const char* line) {
  // A null line is read as an empty one.
  varnel::g_answer = varnel::answer(line ? line : "");
  return varnel::g_answer.c_str();
}
