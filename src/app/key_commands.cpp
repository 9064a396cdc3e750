#include "app/key_commands.h"

#include "app/driver.h"
#include "gameplay/game_play.h"
#include "platform/node.h"

namespace varnel {

void addKeyCommands(Driver& driver) {
  driver.addDumpField([](nlohmann::json& j) {
    GamePlay* gp = GamePlay::instance();
    const std::optional<Cell> at = gp ? gp->keyCursor() : std::nullopt;
    j["cursor"] = at ? nlohmann::json::array({at->row, at->col}) : nlohmann::json(nullptr);
    j["focus"] = nullptr;
  });
}

}  // namespace varnel
