#include "board/block_tray_manager.h"

#include "board/block.h"
#include "board/block_manager.h"
#include "board/probability_pool.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "persistence/game_doc.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {
plat::Ref<BlockTrayManager> g_instance;
constexpr plat::Vec2 kRestPosition{0, -50};
constexpr plat::Vec3 kRestScale{0.5f, 0.5f, 1};
}  // namespace

BlockTrayManager* BlockTrayManager::instance() { return g_instance.get(); }

void BlockTrayManager::awake() {
  if (!g_instance) g_instance = ref<BlockTrayManager>();
}

void BlockTrayManager::onDestroy() {
  if (g_instance.get() == this) g_instance.reset();
}

void BlockTrayManager::update() {
  if (started_) return;
  started_ = true;
  FillProbabilityPool();
  startGame();
}

std::vector<plat::Node*> BlockTrayManager::slots() const {
  std::vector<plat::Node*> out;
  if (plat::Node* tray = blockContainer.get())
    for (plat::Node* c : tray->children())
      if (c->name().find("objcontainer") != std::string::npos) out.push_back(c);
  return out;
}

plat::Node* BlockTrayManager::pieceIn(plat::Node* slot) {
  if (!slot) return nullptr;
  for (plat::Node* c : slot->children())
    if (!c->isDestroyed()) return c;
  return nullptr;
}

void BlockTrayManager::FillProbabilityPool() {
  auto* data = GameDataManager::instance();
  const bool help = data && data->isHelpRunning != 0;
  const int n = help ? int(blockList.size()) : 19;
  std::vector<int> more = fillPool(blockList, n);
  ProbabilityPool.insert(ProbabilityPool.end(), more.begin(), more.end());
  plat::FreshRandom gen;
  shuffleGenericList(ProbabilityPool, gen);
}

int BlockTrayManager::drawKind() const {
  if (ProbabilityPool.empty()) return blockList.empty() ? -1 : 0;
  return ProbabilityPool[plat::Random::range(0, int(ProbabilityPool.size()))];
}

plat::Node* BlockTrayManager::deal(int slotIndex, int kind) {
  auto all = slots();
  if (slotIndex < 0 || slotIndex >= int(all.size()) || kind < 0 || kind >= int(blockList.size())) return nullptr;
  plat::Engine* engine = scene().engine();
  if (!engine) return nullptr;
  const std::string& name = blockList[kind].name;
  plat::Node* piece = engine->resources().instantiate(templateFolder + name, scene(), all[slotIndex]);
  if (!piece) return nullptr;
  piece->setName(name + "(Clone)");
  piece->setAnchoredPosition(kRestPosition);
  piece->setLocalScale(kRestScale);
  if (auto* block = piece->getComponent<Block>()) block->SetGem(plat::Random::range(0, 6));
  piece->setActive(true);
  return piece;
}

void BlockTrayManager::writeTrayNames(plat::XmlDocument& doc) const {
  auto all = slots();
  std::string names[3];
  for (int s = 0; s < 3 && s < int(all.size()); ++s)
    if (plat::Node* p = pieceIn(all[s])) names[s] = p->name();
  gamedoc::setTrayNames(doc, names[0], names[1], names[2]);
}

void BlockTrayManager::startGame() {
  auto* data = GameDataManager::instance();
  const bool help = data && data->isHelpRunning != 0;
  int dealt = 0;
  if (!help) {
    for (int s = 0; s < 3; ++s) {
      std::string stored = data ? gamedoc::trayName(data->GameDoc, s) : "";
      int kind = findShapeByName(blockList, stored);
      if (kind >= 0 && deal(s, kind)) ++dealt;
    }
    invoke("CheckForRestObjectPlacing", blockTransitionTime, [this] { CheckForRestObjectPlacing(); });
    if (dealt > 0 && GamePlay::GamePlayMode != GameMode::boom) return;
  } else {
    // The guided game puts its own pieces in the tray.
    return;
  }
  OnPlacingBlock();
  // At once as well: a first move made within that second must find the
  // opening tray in the snapshot it takes back to.
  recordTrayInSnapshot(false);
  startSequence(UpdateBlocksInCurrentMoveData());
}

int BlockTrayManager::kindForNewPiece(int k) const {
  auto* data = GameDataManager::instance();
  if (data && data->PlayFromLastStatus) {
    int kind = findShapeByName(blockList, gamedoc::trayName(data->GameDoc, k - 1));
    if (kind >= 0) return kind;
  }
  return drawKind();
}

void BlockTrayManager::OnPlacingBlock() {
  auto all = slots();
  int occupied = 0;
  for (plat::Node* s : all)
    if (pieceIn(s)) ++occupied;
  GamePlay* gp = GamePlay::instance();
  const UpcomingBlockFillMode fill = gp ? gp->upcomingBlockFillMode : UpcomingBlockFillMode::AddNewOnAllEmpty;
  plat::Engine* engine = scene().engine();

  if (fill == UpcomingBlockFillMode::AddNewOnAnyUse) {
    if (occupied == 0) {
      plat::Log::debug("Create 3");
      for (int s = 0; s < 3; ++s) deal(s, kindForNewPiece(s + 1));
    } else if (occupied == 2 && all.size() >= 3) {
      if (!pieceIn(all[0])) {
        swapObject(all[0], pieceIn(all[1]));
        swapObject(all[1], pieceIn(all[2]));
      } else if (!pieceIn(all[1])) {
        swapObject(all[1], pieceIn(all[2]));
      }
      if (plat::Node* p = deal(2, drawKind()); p && engine) {
        // Slides into its place from the right.
        plat::Vec3 lp = p->localPosition();
        p->setLocalPosition({lp.x + 150, lp.y, lp.z});
        engine->tweens().moveLocalX(p, lp.x, blockTransitionTime);
      }
    }
  } else if (GamePlay::GamePlayMode == GameMode::boom) {
    std::vector<plat::Node*> pieces;
    for (plat::Node* s : all)
      if (plat::Node* p = pieceIn(s)) pieces.push_back(p);
    for (size_t i = 0; i < pieces.size() && i < all.size(); ++i) {
      if (pieces[i]->parent() != all[i]) {
        pieces[i]->setParent(all[i], true);
        pieces[i]->setAnchoredPosition(kRestPosition);
        if (engine) engine->tweens().moveAnchored(pieces[i], kRestPosition, 0.05);
      }
    }
    const int needed = int(all.size()) - int(pieces.size());
    if (needed > 0) {
      plat::Log::debug("count " + std::to_string(needed - 1));
      for (int k = 1; k <= needed; ++k) {
        const int slot = int(pieces.size()) + k - 1;
        auto* data = GameDataManager::instance();
        if (!(data && data->PlayFromLastStatus)) plat::Log::debug("Clone Block ");
        plat::Node* p = deal(slot, kindForNewPiece(k));
        if (!p) continue;
        p->setAnchoredPosition({200, -160});
        if (engine) engine->tweens().moveAnchored(p, kRestPosition, 0.05);
        if (needed > 1) plat::Log::debug("SetParent ");
      }
      invoke("CheckForRestObjectPlacing", blockTransitionTime, [this] { CheckForRestObjectPlacing(); });
    }
  } else if (occupied == 0) {
    for (int s = 0; s < 3; ++s) deal(s, kindForNewPiece(s + 1));
    invoke("CheckForRestObjectPlacing", blockTransitionTime, [this] { CheckForRestObjectPlacing(); });
  }

  if (auto* data = GameDataManager::instance()) writeTrayNames(data->GameDoc);
}

void BlockTrayManager::CheckForRestObjectPlacing() {
  if (GamePlay* gp = GamePlay::instance()) gp->CheckForRestObjectPlacing();
}

void BlockTrayManager::swapObject(plat::Node* parentBlock, plat::Node* blockToTansit) {
  if (!parentBlock || !blockToTansit) return;
  blockToTansit->setParent(parentBlock, true);
  if (plat::Engine* engine = scene().engine()) engine->tweens().moveLocalX(blockToTansit, 0, blockTransitionTime);
}

plat::Sequence BlockTrayManager::UpdateBlocksInCurrentMoveData() {
  co_await plat::Wait{1.0};
  // A snapshot that names its tray already is left alone: the tray may be
  // one piece short by now, dropped in a move not yet recorded.
  recordTrayInSnapshot(true);
}

void BlockTrayManager::recordTrayInSnapshot(bool onlyUnnamed) {
  auto* data = GameDataManager::instance();
  if (!data || data->currentMoveData.empty()) return;
  auto parsed = plat::XmlDocument::parse(data->currentMoveData);
  if (!parsed.ok) {
    plat::Log::error("Move snapshot does not parse: " + parsed.error);
    return;
  }
  if (onlyUnnamed)
    for (int s = 0; s < 3; ++s)
      if (!gamedoc::trayName(parsed.document, s).empty()) return;
  writeTrayNames(parsed.document);
  data->currentMoveData = parsed.document.toText();
}

void BlockTrayManager::SpawnSuggetedBlocks() {
  auto all = slots();
  for (plat::Node* s : all)
    while (plat::Node* p = pieceIn(s)) scene().destroy(p);
  auto* data = GameDataManager::instance();
  if (data && !data->lastMoveData.empty()) {
    auto parsed = plat::XmlDocument::parse(data->lastMoveData);
    if (parsed.ok)
      for (int s = 0; s < 3 && s < int(all.size()); ++s) {
        const int kind = findShapeByName(blockList, gamedoc::trayName(parsed.document, s));
        if (kind >= 0) deal(s, kind);
      }
    writeTrayNames(data->GameDoc);
  }
  plat::Log::debug("CheckForRestObjectPlacing 2 ");
  invoke("CheckForRestObjectPlacing", blockTransitionTime, [this] { CheckForRestObjectPlacing(); });
}

void BlockTrayManager::ResetGame() {
  ProbabilityPool.clear();
  FillProbabilityPool();
  auto* data = GameDataManager::instance();
  if (data) data->newDocument();
  if (auto* board = BlockManager::instance()) board->ReInitializeBlocks();
  for (plat::Node* s : slots())
    while (plat::Node* p = pieceIn(s)) scene().destroy(p);
  if (GamePlay* gp = GamePlay::instance()) {
    gp->Score = 0;
    gp->showScore(0);
  }
  invoke("OnPlacingBlock", 0.5, [this] {
    OnPlacingBlock();
    // The new game's opening position, as a fresh game records it, so its
    // first move can be taken back.
    auto* data = GameDataManager::instance();
    if (data && data->currentMoveData.empty() && data->lastMoveData.empty() && data->GameDoc.root()) {
      data->stampGame();
      data->currentMoveData = data->GameDoc.toText();
      recordTrayInSnapshot(false);
    }
  });
  if (auto* gc = GameController::instance()) gc->isGameOver = false;
  if (plat::Engine* engine = scene().engine()) engine->prefs().deleteKey("GameData" + modeName(GamePlay::GamePlayMode));
}

void BlockTrayManager::ResetBlockSecondChance() {
  for (plat::Node* s : slots())
    while (plat::Node* p = pieceIn(s)) scene().destroy(p);
  cancelInvoke("OnPlacingBlock");
  invoke("OnPlacingBlock", 0.5, [this] { OnPlacingBlock(); });
}

}  // namespace varnel
