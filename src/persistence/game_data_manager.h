#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/xml.h"
#include "rules/game_mode.h"
#include "rules/game_state.h"

namespace varnel {

class BlockManager;

// Owns the saved game document and the two move snapshots for the whole run,
// and keeps the game in progress in the preference store: on focus loss, on
// leaving a game through its home button and after every recorded move.
class GameDataManager : public plat::Component {
 public:
  static GameDataManager* instance();

  plat::XmlDocument GameDoc;
  int isHelpRunning = 0;
  bool PlayFromLastStatus = false;
  bool ActivingLastSession = false;
  std::string lastMoveData;
  std::string currentMoveData;

  // Sets the gem id of the cell, adding its element when the cell has none.
  void createBlockElement(int row, int col, int id);
  void createBombElement(int row, int col, int number);
  void removeBombNode(int row, int col);
  // Starts the document afresh, as for a new game.
  void newDocument();
  std::string documentText() const { return GameDoc.toText(); }

  // Resumes the stored game of the current mode: opens its gameplay screen
  // and tells the board and tray to restore. False when there is none (or it
  // cannot be used); the caller then starts a fresh game.
  bool CheckForLastStatus();
  // Forgets the stored game of the current mode and both move snapshots.
  void ResetGameData();
  // Forgets only the stored copy of the current mode's game; the game on
  // screen and its snapshots stay (a second chance may still go on with it).
  void DropStoredGame();
  // Stores the game in progress now, as on focus loss. False when nothing
  // was stored: no game screen, or a top screen that allows no save.
  bool SaveData();
  // The same after every move, as soon as the move is made, so that a killed
  // process loses nothing; the document is not logged. Without `flush` the
  // store is written but not yet synced (the caller flushes it with what
  // else the move changed).
  bool SaveAfterMove(bool flush = true);

  // The document of a game state, in the format every build reads, and the
  // state's undo point beside it: GameDoc, currentMoveData, lastMoveData.
  void writeState(const GameState& state, const GameSetup& setup);
  static plat::XmlDocument documentOf(const GameState& state, const GameSetup& setup);
  // The game a snapshot text holds, read on this setup's board; nothing when
  // it does not parse or belongs to another mode or board.
  std::optional<GameState> stateFromSnapshot(const std::string& text, const GameSetup& setup,
                                             const GameState& current) const;

  // Top screens over which the game in progress may be stored.
  static bool saveAllowedOn(std::string_view topScreen);
  // "GameDataclassic", ...
  static std::string gameDataKey(GameMode mode);
  // A stored game of that mode that CheckForLastStatus would resume.
  bool hasStoredGame(GameMode mode) const;
  // The board of that stored game, true for 10x10; nothing for hexa or when
  // there is no such game.
  std::optional<bool> storedBoardOf(GameMode mode) const;

  // Called by the board while it restores: the score is set; this brings
  // back the mode's state stored beside the document (bombs, time bar).
  void restoreModeState(const BlockManager& board);
  // Puts the repaired document back in place of a stored text that had
  // unreadable parts, so they are not read again.
  void storeRepaired();

  // Writes the mode and board size of the game in progress into the
  // document, so a snapshot taken from it tells which game it belongs to.
  void stampGame();
  // A snapshot of a game of the current mode on this board: the "lastMoveData"
  // key is shared by every mode, so a stored one may be another game's.
  bool snapshotFits(const plat::XmlDocument& snapshot, const BlockManager& board) const;
  // Called by the board's undo once its cells are restored: the bombs of the
  // boom mode as the snapshot recorded them. A snapshot without them keeps
  // the bombs whose cells are still filled.
  void restoreSnapshotModeState(const plat::XmlDocument& snapshot, const BlockManager& board);

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  bool store(bool logDocument, bool flush = true);
  int focusListener_ = 0;
};

}  // namespace varnel
