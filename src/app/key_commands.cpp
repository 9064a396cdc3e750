/*
 * Adds to the driver's dump the place of the keys' cursor as [row, col] and the node name of the
 * focused button; where any step of either lookup finds nothing, its key is still written, as
 * null.
 */
#include "app/key_commands.h"

#include "app/driver.h"
#include "engine/button.h"
#include "engine/focus_ring.h"
#include "engine/node.h"
#include "gameplay/game_play.h"
#include "shell/game_controller.h"

namespace varnel {

void addKeyCommands(Driver& driver) {
  driver.addDumpField([](nlohmann::json& j) {
    GamePlay* gp = GamePlay::instance();
    const std::optional<Cell> at = gp ? gp->keyCursor() : std::nullopt;
    j["cursor"] = at ? nlohmann::json::array({at->row, at->col}) : nlohmann::json(nullptr);
    GameController* gc = GameController::instance();
    plat::FocusRing* ring = gc ? gc->focusRing() : nullptr;
    plat::Button* focused = ring ? ring->focused() : nullptr;
    j["focus"] = focused ? nlohmann::json(focused->node().name()) : nlohmann::json(nullptr);
  });
}

}  // namespace varnel
