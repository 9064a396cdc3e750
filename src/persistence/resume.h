#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/xml.h"
#include "persistence/mode_state.h"
#include "rules/game.h"
#include "rules/game_mode.h"
#include "rules/game_state.h"

namespace varnel {

// The readers that turn a stored game back into a game: plain functions of
// the stored texts, no engine and no components, so the fuzzers and tests
// call them alone. Each returns what it read and the error lines it found;
// the caller logs them and writes back what it says was repaired.

// The stored game of a mode, "GameDataclassic", ...; its record beside it,
// "GameRecordclassic", ... (docs/records.md); the move snapshot of whichever
// game was played last.
std::string storedGameKey(GameMode mode);
std::string storedRecordKey(GameMode mode);
inline constexpr const char* kLastMoveKey = "lastMoveData";

// A document with the "resources" root.
bool isGameDocument(const plat::XmlDocument& doc);
// A stored document a player can go on with: a score of 1 or more and cells.
bool resumable(const plat::XmlDocument& doc);
// A document naming another mode (or none readable) is read as the mode of
// the key it was stored under: `modeId` is written into it, with an error
// line. True when the document changed and is to be stored again.
struct ModeClaim {
  bool rewritten = false;
  std::vector<std::string> errors;
};
ModeClaim claimForMode(plat::XmlDocument& doc, int modeId, const std::string& key, const std::string& modeLabel);
// The error lines of a stored score: no number (a fresh game starts), or
// out of range (read as the nearest that is).
std::vector<std::string> storedScoreErrors(const plat::XmlDocument& doc, const std::string& key);
// The board size a document names, true for 10x10; documents without it
// (older saves) tell it by their cells; nothing when neither does.
std::optional<bool> storedBoardIsLarge(const plat::XmlDocument& doc);

// The stored cells read onto a board. A cell whose gem id is not 0..6 is
// taken as empty and written back as 0; a cell element whose row or column
// is no number is removed. Both count in `repaired`.
struct StoredCells {
  BoardModel board = BoardModel::square(8);  // the empty board given, the stored gems on it
  // Per board position (row * cols + col): the stored gem 0..6, -1 where
  // the document has no element for the cell.
  std::vector<int> stored;
  int repaired = 0;
  std::vector<std::string> errors;
  int storedAt(int row, int col) const;
};
StoredCells readStoredCells(plat::XmlDocument& doc, const BoardModel& emptyBoard);

// The boom mode's companion text (stored under `key`) for this board: what
// readBoomState reads, less the bombs on no cell of the board. `rewrite`
// holds the clean text to store when anything was left out.
struct StoredBoom {
  BoomState state;
  std::vector<std::string> errors;
  std::optional<std::string> rewrite;
};
StoredBoom readStoredBoom(std::string_view text, const std::string& key, const BoardModel& board);

// The bombs of restored records that the game plays with: on a filled cell
// of the board, one to a cell, with a counter of 1 or more. Records on no
// cell of the board are dropped quietly, the others with an error line.
struct RestoredBombs {
  std::vector<Bomb> bombs;
  std::vector<std::string> errors;
};
RestoredBombs restoredBombs(const std::vector<BombRecord>& records, const BoardModel& board);

// The time mode's companion text: empty leaves the bar alone; a text that
// is no fill from 0 to 1 is an error, and the stored text is cleared.
struct StoredTimeFill {
  std::optional<float> fill;
  std::vector<std::string> errors;
  bool clear = false;
};
StoredTimeFill readStoredTimeFill(std::string_view text, const std::string& key);

// The tray the document names: a slot whose name is in the catalogue holds
// that piece with its stored colour, or one drawn from `rng` for older saves;
// the others are empty (fillTray deals them). Names are catalogue kinds;
// earlier versions added "(Clone)", which is still read.
std::array<TraySlot, 3> storedTray(const plat::XmlDocument& doc, const GameSetup& setup, GameRng& rng,
                                   std::vector<std::string>* errors = nullptr);

// A move snapshot ("lastMoveData") that belongs to the game of mode
// `modeId` on this setup's board: the mode and the board size it names
// match, and every cell it names is a cell of the board.
bool snapshotFits(const plat::XmlDocument& snapshot, const BoardModel& board, int modeId);
// The game a snapshot text holds, read on this setup's board; nothing when
// it does not parse or belongs to another mode or board. A snapshot
// without bombs keeps those of `current` whose cells it has filled.
struct SnapshotRead {
  std::optional<GameState> state;
  std::vector<std::string> errors;
};
SnapshotRead stateFromSnapshot(const std::string& text, const GameSetup& setup, const GameState& current, int modeId);

// The other way: the document of a game state in the format every build
// reads (cells, score, tray names and colours, mode, board size, and in
// boom the bombs), and the boom text of its bombs.
plat::XmlDocument storedDocument(const GameState& state, const GameSetup& setup, GameMode mode);
BoomState boomStateOf(const GameState& state);

// Why a stored document cannot be gone on with at all, or empty when it can
// be read: not a game document, a score that is no whole number or is
// negative, a board size that is not one of the mode's.
std::string documentProblem(const plat::XmlDocument& doc, GameMode mode);

// The whole resume: the stored game of `mode` (each mode has its own keys)
// decoded into a game. Its record is replayed when it reads, belongs to the
// mode and reaches the position the stored document holds (a game played on
// by an earlier version, which writes only the document, does not); else the
// document is read as earlier versions stored it, with its mode's companion
// text for the board it was played on and the undo snapshot, and the game
// goes on from that position (its record's start). `stored` gives what is
// stored under a key (nothing, or "", for none). The game calls this, the
// resume fuzz target and the tests do.
using StoredValue = std::variant<std::int32_t, std::string>;
using StoredTexts = std::function<std::optional<StoredValue>(const std::string& key)>;
struct ResumedGame {
  // Nothing when there is no game to go on with: none stored, one without a
  // point or a cell yet, one that had ended, or one that cannot be read.
  std::optional<Game> game;
  bool large = false;       // the board it was played on (square modes)
  bool fromRecord = false;  // replayed from its record
  // The mode's best when the game began, as the document keeps it.
  std::optional<int> bestBefore;
  bool bestBeforeDamaged = false;
  // A stored game that neither its record nor its document can give: why,
  // for the line that says it is kept aside; empty otherwise.
  std::string unreadable;
  // A stored game there is nothing to go on with (no point yet, no cells):
  // forgotten, as earlier versions did.
  bool discarded = false;
  plat::XmlDocument document;  // the document as read, repaired
  // Stored texts to write back as repaired, so what could not be read is
  // not read again: (key, text).
  std::vector<std::pair<std::string, std::string>> rewrites;
  std::vector<std::string> errors;  // one line each
};
ResumedGame resumeGame(GameMode mode, const StoredTexts& stored, std::uint64_t seed, const RecordHeader& header = {});

}  // namespace varnel
