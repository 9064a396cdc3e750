// The saved game: stored on home, on focus loss and after every move,
// resumed by the main screen's play button, and read with care when the
// stored text is damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "game_fixture.h"
#include "persistence/game_doc.h"
#include "persistence/mode_state.h"
#include "rules/game.h"
#include "rules/game_setup.h"
#include "rules/record.h"
#include "shell/game_controller.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;
using Names = std::vector<std::string>;

// Tests play through the fixture's script commands (taps, places, waits) and read the result back
// from the JSON of dump(), while prefs() lets them look at or damage the stored text directly. A
// typical test drops a piece, goes home, perhaps changes a stored key, then presses play and
// compares two dumps.
class SavedGames : public GameFixture {
 protected:
  plat::PrefStore& prefs() { return engine->prefs(); }
  GameDataManager& data() { return *GameDataManager::instance(); }
  json saved() { return dump().at("saved"); }

  // The piece is put in the slot first, so the move does not depend on what the seed dealt.
  // Square2 hangs from its upper right cell: dropped at 6, 1 it fills rows 6 and 7 in columns 0
  // and 1. The wait lets the move finish, and with it the save that follows a move.
  void drop(int slot, const std::string& kind, int row, int col) {
    putPiece(slot, kind);
    run("place " + std::to_string(slot) + " " + std::to_string(row) + " " + std::to_string(col));
    run("wait 1");
  }
  // The 0.6 s wait lets the pause screen accept input before the next tap. A failed ASSERT here
  // returns from this helper alone, so the calling test still runs on.
  void goHome() {
    run("tap PauseButton");
    run("wait 0.6");
    run("tap HomeButton");
    run("wait 1");
    ASSERT_EQ(stack(), Names{"MainScreen"});
  }
  // Without a button the mode already selected on the main screen is played. With one, the mode is
  // tapped first and the wait lets the input lock pass, or the play tap could be lost.
  void play(const char* modeButton = nullptr) {
    if (modeButton) {
      run(std::string("tap ") + modeButton);
      run("wait 0.6");
    }
    run("tap PlayButton");
    run("wait 1");
  }
  // The stored document of a mode as pieces of text can check it.
  plat::XmlDocument storedDoc(GameMode mode) {
    // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a parse failure the caller still gets a document, and its own checks
    // may fail too.
    auto parsed = plat::XmlDocument::parse(prefs().getString(GameDataManager::gameDataKey(mode)));
    EXPECT_TRUE(parsed.ok) << parsed.error;
    return parsed.document;
  }
  // The score comes back as the attribute's text, so tests compare it with "5" and not 5.
  std::string storedScore(GameMode mode) { return gamedoc::fixed(storedDoc(mode), "currentScore").attribute("score"); }

  // An empty slot becomes null and keeps its position, so two trays match only when the same slots
  // are empty and the others hold pieces of the same name.
  static json trayNames(const json& d) {
    json names = json::array();
    for (const auto& slot : d.at("tray")) names.push_back(slot.is_null() ? json() : slot.at("name"));
    return names;
  }
  // Mode, screen stack and the saved flags are left out on purpose of this comparison; a test that
  // cares about them checks them itself.
  static void expectSameGame(const json& a, const json& b) {
    EXPECT_EQ(a.at("grid"), b.at("grid"));
    EXPECT_EQ(a.at("score"), b.at("score"));
    EXPECT_EQ(trayNames(a), trayNames(b));
    EXPECT_EQ(a.at("board"), b.at("board"));
  }

  // A classic document with a score and a filled cell, as a save writes it.
  static std::string classicDoc(int score, int filledGem = 1) {
    // The result has the two left cells of the bottom row filled, which a dump shows as "11......"
    // in row 7. Both a score above 0 and a filled cell are needed for a document to be resumed, so
    // classicDoc(0) is a game that play discards.
    plat::XmlDocument doc = gamedoc::fresh();
    gamedoc::fixed(doc, "currentScore").setAttribute("score", std::to_string(score));
    gamedoc::fixed(doc, "currentMode").setAttribute("modeId", "0");
    // The whole 8x8 board is written as empty cells first; the two filled ones are then written
    // over their places.
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) gamedoc::writeCell(doc, r, c, 0);
    gamedoc::writeCell(doc, 7, 0, filledGem);
    gamedoc::writeCell(doc, 7, 1, filledGem);
    return doc.toText();
  }
};

TEST_F(SavedGames, HomeStoresTheGameAndPlayResumesBoardScoreAndTray) {
  boot("classic");
  drop(0, "Square2", 6, 1);
  const json before = dump();
  ASSERT_GT(before.at("score").get<int>(), 0);
  goHome();
  EXPECT_TRUE(saved().at("classic").get<bool>());
  EXPECT_FALSE(saved().at("hexa").get<bool>());
  // Taken before play so the check further down can show that resuming an intact game leaves its
  // stored text unchanged.
  const std::string stored = prefs().getString("GameDataclassic");

  play();
  const json after = dump();
  EXPECT_EQ(after.at("stack"), (Names{"GamePlay"}));
  expectSameGame(after, before);
  // The stored copy outlives the resume until something replaces it.
  EXPECT_EQ(prefs().getString("GameDataclassic"), stored);
  EXPECT_TRUE(after.at("saved").at("classic").get<bool>());
}

// Two games are kept at once, and switching between them must neither mix their keys nor drop the
// one not being played. Hexa has its own board but opens in the same GamePlay screen as classic.
TEST_F(SavedGames, StoredGamesArePerModeAndHexaResumesAsGamePlay) {
  boot("classic");
  drop(0, "Square2", 6, 1);
  const json classic = dump();
  goHome();
  play("HexaButton");
  ASSERT_EQ(dump().at("board"), "hex");
  drop(0, "HexSingle", 4, 4);
  const json hexa = dump();
  ASSERT_GT(hexa.at("score").get<int>(), 0);
  goHome();
  EXPECT_TRUE(saved().at("classic").get<bool>());
  EXPECT_TRUE(saved().at("hexa").get<bool>());
  EXPECT_TRUE(prefs().hasKey("GameDatahexa"));
  // Keys end in the mode's name, so no copy may turn up under a numbered key.
  EXPECT_FALSE(prefs().hasKey("GameData3"));

  play("ClassicButton");
  EXPECT_EQ(dump().at("mode"), "classic");
  expectSameGame(dump(), classic);
  goHome();
  EXPECT_TRUE(saved().at("hexa").get<bool>()) << "starting classic leaves the hexa game alone";

  play("HexaButton");
  const json resumed = dump();
  EXPECT_EQ(resumed.at("mode"), "hexa");
  EXPECT_EQ(resumed.at("stack"), (Names{"GamePlay"}));
  expectSameGame(resumed, hexa);
}

// The scores follow from the cells placed: Single gives 1, then Square2 adds 4 and makes 5, as
// neither drop completes a line. The second piece goes to the top right, away from the first.
TEST_F(SavedGames, EveryRecordedMoveRefreshesTheStoredGameOnDisk) {
  boot("classic");
  EXPECT_FALSE(saved().at("classic").get<bool>());
  drop(0, "Single", 7, 0);
  EXPECT_EQ(storedScore(GameMode::classic), "1");
  // With no unsaved changes left after the move, a process killed at this point would still find
  // the game on disk.
  EXPECT_FALSE(prefs().hasUnsavedChanges()) << "flushed with the move";
  drop(1, "Square2", 0, 6);
  EXPECT_EQ(storedScore(GameMode::classic), "5");
  EXPECT_EQ(prefs().getString("GameDataclassic"), data().currentMoveData) << "the document after the move";
  EXPECT_EQ(prefs().getString("lastMoveData"), data().lastMoveData);
}

TEST_F(SavedGames, FocusLossSavesOverGameScreensOnly) {
  boot("classic");
  putPiece(0, "Single");
  fill({{7, 1}, {7, 2}});
  // The score is set without a move, so a stored 9 can have come from nothing but the save on
  // focus loss. The two filled cells keep the document from being one without cells.
  GamePlay::instance()->arrange([](GameState& st) { st.score = 9; });
  run("focus lost");
  EXPECT_EQ(storedScore(GameMode::classic), "9");
  EXPECT_EQ(gamedoc::trayName(storedDoc(GameMode::classic), 0), "Single") << "the catalogue's name";

  // Deleting the key before each further focus loss makes its presence afterwards proof of a new
  // save, and not a leftover of the one before.
  prefs().deleteKey("GameDataclassic");
  run("key back");
  ASSERT_EQ(stack(), (Names{"GamePlay", "Quit-Confirm-Play"}));
  run("focus lost");
  EXPECT_TRUE(prefs().hasKey("GameDataclassic")) << "the quit question still saves";

  prefs().deleteKey("GameDataclassic");
  GameController::instance()->SpawnUIScreen("GameOver", true);
  run("frames 2");
  run("focus lost");
  EXPECT_FALSE(prefs().hasKey("GameDataclassic")) << "nothing is saved over the game over screen";
}

// Two ways of ending a game are checked in turn: restarting from the pause screen and reaching the
// game over screen. The second half needs a new drop, since the restart has already removed the
// stored game.
TEST_F(SavedGames, RestartAndTheGameOverScreenForgetTheStoredGame) {
  boot("classic");
  drop(0, "Single", 7, 0);
  ASSERT_TRUE(saved().at("classic").get<bool>());
  run("tap PauseButton");
  run("wait 0.6");
  run("tap RestartButton");
  run("wait 1");
  EXPECT_FALSE(prefs().hasKey("GameDataclassic"));
  EXPECT_FALSE(prefs().hasKey("lastMoveData"));
  // The removal must be flushed as well as made, or a kill right after it could bring the
  // abandoned game back.
  EXPECT_FALSE(prefs().hasUnsavedChanges());

  drop(0, "Single", 7, 0);
  ASSERT_TRUE(saved().at("classic").get<bool>());
  GameController::instance()->SpawnUIScreen("GameOver", true);
  run("frames 2");
  EXPECT_FALSE(prefs().hasKey("GameDataclassic"));
  EXPECT_FALSE(prefs().hasUnsavedChanges());
}

// Each case lacks one of the two things a resumable game needs: the first has filled cells but
// score 0, the second score 12 but no cells.
TEST_F(SavedGames, StoredGamesWithoutScoreOrCellsAreDiscarded) {
  plat::XmlDocument noCells = gamedoc::fresh();
  gamedoc::fixed(noCells, "currentScore").setAttribute("score", "12");
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {{"score 0", classicDoc(0)}, {"no cells", noCells.toText()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bootMainScreen();
    prefs().setString("GameDataclassic", c.text);
    prefs().setString("lastMoveData", classicDoc(3));
    // Marks a returning player, so that play starts a normal game when the stored one is
    // discarded.
    prefs().setInt("Classic_playedBefore", 1);
    play();
    const json d = dump();
    EXPECT_EQ(d.at("score"), 0);
    EXPECT_EQ(gridOf(d), std::vector<std::string>(8, "........"));
    EXPECT_FALSE(prefs().hasKey("GameDataclassic"));
    EXPECT_FALSE(prefs().hasKey("lastMoveData"));
    // The copy held in memory has to go along with the stored key, or a later save could write it
    // out again.
    EXPECT_EQ(data().lastMoveData, "");
    // Each case boots afresh, so it must also be torn down here. The framework calls TearDown once
    // more after the last case, so the fixture's TearDown has to stand being called twice.
    TearDown();
  }
}

// Damage falls in two groups. A wrong root, broken XML or an unreadable score loses the game,
// while a bad gem, row or mode costs just that part and the rest resumes.
TEST_F(SavedGames, DamagedStoredGamesLogAndKeepOnlyWhatReads) {
  const std::string good = classicDoc(20);
  // The text to replace must occur in the document: if the writer's layout changes, find gives
  // npos and replace throws std::out_of_range, so a case cannot pass by quietly testing undamaged
  // text.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // Line break and indentation are part of the match because the block and its image stand on
  // separate lines. Naming row 7, column 1 picks out the second filled cell and leaves the first
  // one whole.
  const std::string cell = "<block row=\"7\" col=\"1\">\n    <image id=\"1\"";
  std::string otherRoot = good;
  // Opening and closing tags are both renamed, so the text stays well-formed XML and is refused
  // for its root alone. The loop ends because "game" does not contain the word searched for.
  for (size_t at; (at = otherRoot.find("resources")) != std::string::npos;) otherRoot.replace(at, 9, "game");
  struct Case {
    const char* what;
    std::string text;
    bool resumed;
    const char* logged;
    const char* gone;  // resumed: the damaged text, no longer stored
    // By default the cell at column 1 is lost and the one at column 0 survives. The case with a
    // damaged mode harms no cell and therefore gives "11......" instead.
    const char* row7 = "1.......";
  };
  const Case cases[] = {
      {"not XML", good.substr(0, good.size() / 2), false, "cannot be read", ""},
      {"another root", "<game><currentScore score=\"20\"/></game>", false, "cannot be read", ""},
      {"another root with cells", otherRoot, false, "cannot be read", ""},
      {"score not a number", replaced("score=\"20\"", "score=\"20x\""), false, "is not a number", ""},
      {"gem id not a number", replaced(cell, "<block row=\"7\" col=\"1\">\n    <image id=\"blue\""), true,
       "gem id 'blue'", "blue"},
      {"gem id out of range", replaced(cell, "<block row=\"7\" col=\"1\">\n    <image id=\"9\""), true, "gem id '9'",
       "id=\"9\""},
      {"mode not a number", replaced("modeId=\"0\"", "modeId=\"zero\""), true, "mode 'zero'", "zero", "11......"},
      {"row not a number", replaced(cell, "<block row=\"seven\" col=\"1\">\n    <image id=\"1\""), true, "row 'seven'",
       "seven"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bootMainScreen();
    prefs().setString("GameDataclassic", c.text);
    prefs().setInt("Classic_playedBefore", 1);
    // Asked before play is pressed: the main screen's flag must already agree with what play will
    // do with the damaged text.
    EXPECT_EQ(saved().at("classic").get<bool>(), c.resumed) << "the main screen knows what play will do";
    plat::LogCapture log;
    play();
    const json d = dump();
    EXPECT_TRUE(log.contains(c.logged)) << testing::PrintToString(log.lines());
    if (c.resumed) {
      EXPECT_EQ(d.at("score"), 20);
      EXPECT_EQ(gridOf(d).at(7), c.row7) << "an unreadable cell starts empty, the rest is kept";
      // Unlike an intact game, whose stored text stays the same on resume, a damaged one is
      // written anew when it resumes, without waiting for a move.
      const std::string now = prefs().getString("GameDataclassic");
      EXPECT_EQ(now.find(c.gone), std::string::npos) << "the damaged part is not left to fail again: " << now;
    } else {
      EXPECT_EQ(d.at("score"), 0);
      EXPECT_EQ(d.at("stack"), (Names{"GamePlay"}));
      EXPECT_FALSE(prefs().hasKey("GameDataclassic"));
    }
    TearDown();
  }
}

TEST_F(SavedGames, AGameResumesOnTheBoardSizeItWasPlayedOn) {
  boot("classic", 10);
  ASSERT_EQ(dump().at("board"), 10);
  // Row 8 and column 9 exist on the 10x10 board but not on an 8x8 one, so this game could not come
  // back on the smaller board.
  drop(0, "Square2", 8, 9);
  const json before = dump();
  ASSERT_GT(before.at("score").get<int>(), 0);
  goHome();
  MainScreen::isboardFill = false;  // as after a restart: the switch is not kept
  play();
  EXPECT_EQ(dump().at("board"), 10);
  expectSameGame(dump(), before);
}

TEST_F(SavedGames, AStoredGameNamingAnotherModeIsReadAsItsKeysMode) {
  // A classic key holding a boom game on the 10x10 board: it is read as the
  // classic game its key says, never opened in the boom screen, and the
  // document is put right.
  auto parsed = plat::XmlDocument::parse(classicDoc(20));
  ASSERT_TRUE(parsed.ok);
  plat::XmlDocument& doc = parsed.document;
  // The element refers into the document, so the attributes set through it show up in doc.toText()
  // below.
  plat::XmlElement mode = gamedoc::fixed(doc, "currentMode");
  mode.setAttribute("modeId", "6");
  mode.setAttribute("board", "10");
  bootMainScreen();
  prefs().setString("GameDataclassic", doc.toText());
  plat::LogCapture log;
  play();
  EXPECT_TRUE(log.contains("names mode '6'; read as classic")) << testing::PrintToString(log.lines());
  const json d = dump();
  EXPECT_EQ(d.at("stack"), (Names{"GamePlay"}));
  EXPECT_EQ(d.at("mode"), "classic");
  EXPECT_EQ(d.at("board"), 10) << "on the board it was played on";
  EXPECT_EQ(d.at("score"), 20);
  EXPECT_EQ(gamedoc::fixed(storedDoc(GameMode::classic), "currentMode").attribute("modeId"), "0");
}

// 9999999999 does not fit an int, whose largest value is 2147483647. It is still a number, so it
// is capped there, whereas "20x" makes the game unreadable.
TEST_F(SavedGames, AStoredScorePastTheLargestIntStopsThere) {
  auto parsed = plat::XmlDocument::parse(classicDoc(20));
  ASSERT_TRUE(parsed.ok);
  gamedoc::fixed(parsed.document, "currentScore").setAttribute("score", "9999999999");
  bootMainScreen();
  prefs().setString("GameDataclassic", parsed.document.toText());
  play();
  const json d = dump();
  EXPECT_EQ(d.at("stack"), (Names{"GamePlay"})) << "the game is kept, not deleted";
  EXPECT_EQ(d.at("score"), 2147483647);
}

// A stored game neither its record nor its document can give is kept aside
// under a key of its own, said in one line, and a fresh game starts; it is
// never silently replaced.
TEST_F(SavedGames, AStoredGameThatCannotBeReadIsKeptAsideNotReplaced) {
  const std::string good = classicDoc(20);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // A case's store function writes the bad value after the boot, and key names the entry expected
  // to be moved aside. The number 12 is expected back as the text "12", because the kept copy is
  // read as a string.
  struct Case {
    const char* what;
    std::function<void(plat::PrefStore&)> store;
    const char* key;     // what is kept aside
    std::string kept;    // as it is kept
    const char* reason;  // part of the line
  };
  const std::string negative = replaced("score=\"20\"", "score=\"-5\"");
  const std::string board9 = replaced("modeId=\"0\"", "modeId=\"0\" board=\"9\"");
  // A record of a game an earlier version stored, naming a piece there is no such piece.
  const std::string unknownPiece = [] {
    // The record is built from a position and not from a played game, so it carries a start with a
    // tray in it. The name to damage is looked up from the piece really dealt to slot 0, which
    // keeps the search right whatever the seed deals.
    const GameSetup setup = setupFor(GameMode::classic, BoardKind::square8);
    GameState st = newGame(setup, 1);
    st.board.fill(7, 0, 1);
    st.score = 4;
    std::string text = encodeRecord(recordedFrom(setup, st, 1, {}).record);
    const std::string name = "\"piece\":\"" + setup.catalogue[size_t(st.tray[0].kind)].name + "\"";
    // The lambda returns a std::string by value: replace gives a reference to the local text, and
    // the deduced return type drops the reference and copies it.
    return text.replace(text.find(name), name.size(), "\"piece\":\"NoSuchPiece\"");
  }();
  const Case cases[] = {
      {"a negative score", [&](plat::PrefStore& p) { p.setString("GameDataclassic", negative); }, "GameDataclassic",
       negative, "score '-5' is negative"},
      {"a document stored as a number", [](plat::PrefStore& p) { p.setInt("GameDataclassic", 12); }, "GameDataclassic",
       "12", "a number"},
      {"a record naming an unknown piece, and no document",
       [&](plat::PrefStore& p) { p.setString("GameRecordclassic", unknownPiece); }, "GameRecordclassic", unknownPiece,
       "NoSuchPiece"},
      {"board 9", [&](plat::PrefStore& p) { p.setString("GameDataclassic", board9); }, "GameDataclassic", board9,
       "board '9'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bootMainScreen();
    c.store(prefs());
    EXPECT_FALSE(saved().at("classic").get<bool>()) << "nothing the play button could go on with";
    plat::LogCapture log;
    play();
    const json d = dump();
    EXPECT_EQ(d.at("stack"), (Names{"GamePlay"}));
    EXPECT_EQ(d.at("score"), 0) << "a fresh game";
    // GameDataclassic, for example, is kept as UnreadableGameDataclassic, and a second bad value
    // as UnreadableGameDataclassic_2.
    const std::string aside = std::string("Unreadable") + c.key;
    EXPECT_EQ(prefs().getString(aside), c.kept) << "kept as it was";
    EXPECT_FALSE(prefs().hasKey(c.key));
    // Exactly one line may report the move, and that same line must give the reason, so the reason
    // is checked inside the loop.
    int lines = 0;
    for (const std::string& line : log.lines())
      if (line.find("kept aside as " + aside) != std::string::npos) {
        ++lines;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
      }
    EXPECT_EQ(lines, 1) << testing::PrintToString(log.lines());
    // A second one is kept beside the first, not over it.
    goHome();
    // Going home can store the fresh game under these keys. Both are cleared so that the second
    // bad value is the one thing play finds; a good record left behind would be resumed in its
    // place.
    prefs().deleteKey("GameDataclassic");
    prefs().deleteKey("GameRecordclassic");
    c.store(prefs());
    play();
    EXPECT_EQ(prefs().getString(aside), c.kept);
    EXPECT_EQ(prefs().getString(aside + "_2"), c.kept);
    TearDown();
  }
}

// A stored tray whose names are empty or name no piece: the rules deal
// those slots anew, and the tray holds three pieces.
TEST_F(SavedGames, AStoredTrayOfUnknownOrEmptyNamesHoldsThreePieces) {
  auto parsed = plat::XmlDocument::parse(classicDoc(20));
  ASSERT_TRUE(parsed.ok);
  gamedoc::setTrayNames(parsed.document, "", "NoSuchPiece", "NoSuchPiece");
  bootMainScreen();
  prefs().setString("GameDataclassic", parsed.document.toText());
  play();
  const json d = dump();
  EXPECT_EQ(d.at("score"), 20) << "resumed";
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(d.at("tray").at(s).is_null()) << "slot " << s;
  EXPECT_EQ(GamePlay::instance()->state().pieces(), 3);
}

// A game stored by an earlier version (the document alone) resumes as it
// was and carries a record from then on: its start is that position, and
// it replays to the game.
TEST_F(SavedGames, AnEarlierVersionsGameCarriesARecordFromItsResumeOn) {
  bootMainScreen();
  prefs().setString("GameDataclassic", classicDoc(20));
  play();
  ASSERT_EQ(dump().at("score"), 20);
  EXPECT_FALSE(prefs().hasKey("GameRecordclassic")) << "nothing is stored before a move";
  drop(0, "Single", 0, 0);
  const RecordParse parsed = parseRecord(prefs().getString("GameRecordclassic"));
  ASSERT_TRUE(parsed.record) << parsed.error;
  // A start in the record means the moves are counted from that position, not from a newly dealt
  // board. That is why one drop gives a record of one move with a start score of 20.
  ASSERT_TRUE(parsed.record->start) << "it goes on from the stored position";
  EXPECT_EQ(parsed.record->start->score, 20);
  EXPECT_EQ(parsed.record->moves.size(), 1u);
  // Rebuilding the game from the parsed record and comparing it with the live state shows that
  // start and moves together are enough to restore it.
  const GameRead back = gameFromRecord(*parsed.record);
  ASSERT_TRUE(back.game) << back.error;
  EXPECT_TRUE(back.game->state.sameGame(GamePlay::instance()->state()));
  // And from then on it resumes from that record.
  const json before = dump();
  goHome();
  plat::LogCapture log;
  play();
  expectSameGame(dump(), before);
  EXPECT_FALSE(log.contains("cannot")) << testing::PrintToString(log.lines());
}

// A damaged record is said in one line and the document beside it is used.
TEST_F(SavedGames, ADamagedRecordIsOneLineAndTheDocumentGoesOn) {
  boot("classic");
  drop(0, "Square2", 6, 1);
  const json before = dump();
  goHome();
  const std::string record = prefs().getString("GameRecordclassic");
  ASSERT_FALSE(record.empty());
  // Cutting the last 20 characters leaves the JSON unclosed. This is done after going home, so no
  // later save repairs it, and the document beside it stays whole.
  prefs().setString("GameRecordclassic", record.substr(0, record.size() - 20));
  plat::LogCapture log;
  play();
  const json after = dump();
  EXPECT_EQ(after.at("grid"), before.at("grid"));
  EXPECT_EQ(after.at("score"), before.at("score"));
  // The pieces come back; the slot the drop emptied is dealt anew (a
  // document alone cannot tell an empty slot from a lost one).
  for (int s = 0; s < 3; ++s) {
    EXPECT_FALSE(after.at("tray").at(s).is_null()) << "slot " << s;
    if (!before.at("tray").at(s).is_null()) {
      EXPECT_EQ(after.at("tray").at(s).at("name"), before.at("tray").at(s).at("name")) << "slot " << s;
    }
  }
  int lines = 0;
  // Each comparison adds 0 or 1, so the sum is the number of lines that name the record.
  for (const std::string& line : log.lines()) lines += line.find("GameRecordclassic") != std::string::npos;
  EXPECT_EQ(lines, 1) << testing::PrintToString(log.lines());
  EXPECT_TRUE(log.contains("Stored record GameRecordclassic cannot be used (not JSON"));
}

// The bombs travel beside the document as earlier versions read them; a
// game stored by one (no record) resumes with what of them can be read.
TEST_F(SavedGames, BoomStateTravelsBesideTheDocument) {
  bootMainScreen();
  const json example =
      json::array({json{{"row", 6}, {"col", 1}, {"count", 7}}, json{{"row", 7}, {"col", 1}, {"count", 4}}});
  struct Case {
    const char* what;
    std::optional<std::string> storedAs;  // replaces what the save wrote
    bool withRecord;
    json bombs;
    bool logged;
  };
  const Case cases[] = {
      {"as saved", std::nullopt, false, example, false},
      {"a field missing", "1*2*0*0*7*6,1*0*0*4", false, json::array(), true},
      {"a field too many", "1*2*0*0*7*6,1*0*0*4*7,1*1", false, json::array(), true},
      {"an earlier version's cell names", "1*2*-1.25*0.5*7*Block_6_1*0.75*-2*4*Block_7_1", false, example, false},
      {"a bomb of the 10x10 board", "1*2*0*0*7*6,1*0*0*4*Block_9_1", false, json::array({example[0]}), true},
      {"with its record, the text beside it is not needed (but put right)", "1*2*0*0*7*6,1*0*0*4", true, example, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run("tap BoomButton");
    run("wait 0.6");
    play();
    ASSERT_EQ(stack(), (Names{"GamePlayBoom"}));
    // The square fills (6,1) and (7,1), the two cells that get the bombs next. Placing bombs is
    // not a move, so the focus loss is what stores them.
    drop(0, "Square2", 6, 1);
    putBomb(6, 1, 7);
    putBomb(7, 1, 4);
    run("focus lost");
    EXPECT_EQ(prefs().getString("DataBoomMode_8"), "1*2*0*0*7*6,1*0*0*4*7,1") << "the game's bombs, by cell";
    EXPECT_EQ(gamedoc::fixed(storedDoc(GameMode::boom), "currentMode").attribute("modeId"), "6");
    goHome();
    // The text is replaced after going home, since a save on the way there would write the right
    // bombs over it.
    if (c.storedAs) prefs().setString("DataBoomMode_8", *c.storedAs);
    // As an earlier version stored it: the document and its companions only.
    if (!c.withRecord) prefs().deleteKey("GameRecordboom");
    plat::LogCapture log;
    play();
    const json d = dump();
    EXPECT_EQ(d.at("mode"), "boom");
    EXPECT_EQ(d.at("bombs"), c.bombs);
    // Damaged text is logged even when the record supplies the bombs, because it is still read and
    // put right. With or without a record, what remains stored must parse.
    EXPECT_EQ(log.contains("DataBoomMode_8"), c.logged) << testing::PrintToString(log.lines());
    EXPECT_TRUE(readBoomState(prefs().getString("DataBoomMode_8")).intact()) << "no broken text stays";
    goHome();
    // The cases share one boot, so the game is forgotten here; otherwise the next round would
    // resume it and its first drop would land on filled cells.
    prefs().deleteKey("GameDataboom");
    prefs().deleteKey("GameRecordboom");
  }
}

TEST_F(SavedGames, TimeFillTravelsBesideTheDocument) {
  bootMainScreen();
  struct Case {
    const char* what;
    std::optional<std::string> storedAs;
    bool withRecord;
    double fill;
    bool cleared;
  };
  // A fill above 1 is treated as damage and gives 0, not a full bar, unlike a score that is too
  // large. The last case shows that the record's own fill wins over unreadable text.
  const Case cases[] = {{"as saved", std::nullopt, false, 0.437, false},
                        {"above 1", "1.5", false, 0, true},
                        {"not a number", "full", false, 0, true},
                        {"with its record, the text beside it is not needed", "full", true, 0.437, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run("tap TimeButton");
    run("wait 0.6");
    play();
    ASSERT_EQ(stack(), (Names{"GamePlayTime"}));
    drop(0, "Square2", 6, 1);
    // The bar is set in thousandths, so 437 is stored as 0.437.
    setBar(437);
    goHome();
    EXPECT_EQ(prefs().getString("DataTimeMode_8"), "0.437");
    if (c.storedAs) prefs().setString("DataTimeMode_8", *c.storedAs);
    if (!c.withRecord) prefs().deleteKey("GameRecordtime");
    play();
    EXPECT_NEAR(dump().at("timer").at("fill").get<double>(), c.fill, 1e-3);
    if (c.cleared) {
      EXPECT_EQ(prefs().getString("DataTimeMode_8"), "") << "no broken text stays";
    }
    // The square fills columns 0 and 1 of row 7, so the first empty cell is at index 2. A lost
    // time fill must not take the board with it.
    EXPECT_EQ(gridOf(dump()).at(7).find_first_of('.'), 2u) << "the board comes back either way";
    goHome();
    prefs().deleteKey("GameDatatime");
    prefs().deleteKey("GameRecordtime");
  }
}

}  // namespace
}  // namespace varnel
