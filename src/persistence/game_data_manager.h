#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/xml.h"
#include "persistence/resume.h"
#include "rules/game.h"
#include "rules/game_mode.h"

namespace varnel {

// Keeps the game in progress in the preference store for the whole run: its
// record ("GameRecordclassic", ...) and the document earlier versions read
// ("GameDataclassic", ... with the undo snapshot and the boom and time
// companions), both written from the game in one flush after every move, on
// focus loss and on leaving a game through its home button. A resume
// decodes them with resumeGame.
class GameDataManager : public plat::Component {
 public:
  static GameDataManager* instance();

  // The document of the game in progress and of its undo point, as stored.
  plat::XmlDocument GameDoc;
  int isHelpRunning = 0;
  std::string lastMoveData;
  std::string currentMoveData;

  // Starts the document afresh, as for a new game.
  void newDocument();
  std::string documentText() const { return GameDoc.toText(); }

  // Resumes the stored game of the current mode: decodes it and opens its
  // gameplay screen, which begins from it (takeResumedGame). False when
  // there is none to go on with; the caller then starts a fresh game. A
  // stored game that cannot be read is kept aside under a key of its own
  // ("Unreadable" + its key) with a log line, never replaced unseen.
  bool CheckForLastStatus();
  // The game CheckForLastStatus decoded, once.
  bool hasResumedGame() const { return resumed_.has_value(); }
  std::optional<ResumedGame> takeResumedGame();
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

  // The document of the game, in the format every build reads, and its
  // undo point's beside it: GameDoc, currentMoveData, lastMoveData.
  void writeState(const Game& game);
  static plat::XmlDocument documentOf(const GameState& state, const GameSetup& setup);

  // Top screens over which the game in progress may be stored.
  static bool saveAllowedOn(std::string_view topScreen);
  // "GameDataclassic", ...
  static std::string gameDataKey(GameMode mode);
  // A stored game of that mode that CheckForLastStatus would resume.
  bool hasStoredGame(GameMode mode) const;
  // The board of that stored game, true for 10x10; nothing for hexa or when
  // there is no such game.
  std::optional<bool> storedBoardOf(GameMode mode) const;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  bool store(bool logDocument, bool flush = true);
  ResumedGame readStored(GameMode mode, std::uint64_t seed, const RecordHeader& header = {}) const;
  // Moves an unreadable stored game aside; says where.
  std::string keepAside(GameMode mode);
  std::optional<ResumedGame> resumed_;
  int focusListener_ = 0;
};

}  // namespace varnel
