// `varnel --verify FILE...` and `varnel-verify FILE...` run as separate
// processes with no display and no assets: one JSON line per record file,
// exit 0 when all are valid, 1 when one is not, 2 on a usage error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/record.h"
#include "support/seeded_play.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Makes one shell word of the text. A quote inside closes the quoting, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The parameter is the path of a binary, so each test below runs once for either program and
// expects the same answers from both.
class Verify : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir("varnel-verify");
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // What one process left behind: its exit code, its raw output for failure messages, and that
  // output parsed line by line.
  struct Run {
    int code = -1;
    std::vector<json> lines;
    std::string out, err;
  };

  // The verifier in an empty environment: no display, no home, no assets
  // anywhere it could look, started from a folder of its own.
  Run verify(const std::string& args) {
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const std::string binary = GetParam();
    // The dedicated verifier takes the files directly, while the game's binary needs the option
    // first. The trailing space keeps it apart from args.
    const std::string prefix = binary == VARNEL_VERIFY_BINARY ? "" : "--verify ";
    // Changing into dir lets the tests pass bare file names. args goes in as it stands, so a
    // caller must quote names the shell could split or interpret.
    const std::string cmd = "cd " + quoted(dir.string()) +
                            " && env -i PATH=/usr/bin:/bin VARNEL_ASSETS=" + quoted((dir / "no-assets").string()) +
                            " ASAN_OPTIONS=detect_leaks=0 " + quoted(binary) + " " + prefix + args + " >" +
                            quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
    // std::system gives a wait status, not an exit code, so the macros unpack it; a status that is
    // not a normal exit becomes -1, which no test expects.
    const int status = std::system(cmd.c_str());
    Run r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out), e(err);
    std::stringstream os, es;
    os << o.rdbuf();
    es << e.rdbuf();
    r.out = os.str();
    r.err = es.str();
    std::istringstream in(r.out);
    // Each output line must be a whole JSON value by itself. json::parse throws on anything else,
    // which fails the test.
    for (std::string line; std::getline(in, line);) r.lines.push_back(json::parse(line));
    return r;
  }

  // Returns the bare name, not the path, because verify() runs from dir. The temporary stream
  // closes at the end of its statement, so the text is on disk before the verifier starts.
  std::string file(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return name;
  }

  fs::path dir;
};

TEST_P(Verify, ValidRecordsOfEveryModeGiveTheirScoreAndExitZero) {
  std::string args;
  std::vector<Game> games;
  for (const auto& mb : testing_support::everyModeAndBoard()) {
    // games and args grow in step, which is what lets output line i be compared with games[i]
    // below.
    games.push_back(testing_support::seededPlay(mb.mode, mb.board, 3, 150));
    args += file(leaderboardName(mb.mode, mb.board) + ".json", encodeRecord(games.back().record)) + " ";
  }
  const Run r = verify(args);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // An ASSERT, because the loop indexes r.lines by game and would run past the end if a line were
  // missing.
  ASSERT_EQ(r.lines.size(), games.size()) << r.out;
  for (size_t i = 0; i < games.size(); ++i) {
    const Game& g = games[i];
    const json& line = r.lines[i];
    EXPECT_EQ(line.at("file"), leaderboardName(g.record.mode, g.record.board) + ".json");
    EXPECT_EQ(line.at("valid"), true) << line.dump();
    EXPECT_EQ(line.at("mode"), modeName(g.record.mode));
    // The board is a JSON string for the hexagon but a number, 8 or 10, for the squares.
    if (g.record.board == BoardKind::hex)
      EXPECT_EQ(line.at("board"), "hex");
    else
      EXPECT_EQ(line.at("board"), g.record.board == BoardKind::square10 ? 10 : 8);
    // Score and over are compared with the state the play ended in, not with the record's own
    // claims.
    EXPECT_EQ(line.at("score"), g.state.score);
    EXPECT_EQ(line.at("moves"), g.record.moves.size());
    EXPECT_EQ(line.at("over"), g.state.over);
  }
}

TEST_P(Verify, BadFilesEachGetAClearErrorAndExitOne) {
  const Game g = testing_support::seededPlay(GameMode::classic, BoardKind::square8, 4, 60);
  // Only the claimed score changes; the moves stay those of the real game, so the claim no longer
  // matches what they earn.
  Record cheat = g.record;
  cheat.score += 100;
  std::string many = R"({"version":1,"app":"t","mode":"classic","board":8,"seed":1,"started":"2025-03-01T12:00:00Z",)"
                     R"("score":0,"over":false,"moves":[)";
  // The <= writes one move more than the limit: with 100000 allowed, 100001 undos, the first
  // without a leading comma.
  for (size_t i = 0; i <= kMaxRecordMoves; ++i) many += i ? ",{\"undo\":true}" : "{\"undo\":true}";
  many += "]}";
  fs::create_directories(dir / "folder");
  struct Case {
    std::string file, error;
  };
  // An empty error marks a file that must be valid. Building the list also writes the files,
  // except the last two entries: one name is never created and the other is the folder made above.
  const std::vector<Case> cases{
      {file("good.json", encodeRecord(g.record)), ""},
      {file("cheat.json", encodeRecord(cheat)), "the record claims a score of"},
      {file("text.json", "a game, honestly"), "not JSON"},
      {file("v9.json", R"({"version":9})"), "record version 9 is not known"},
      {file("types.json", R"({"version":1,"app":"t","mode":"classic","board":8,"seed":"seven"})"),
       "seed must be a whole number"},
      {file("negative.json", R"({"version":1,"moves":[{"slot":0,"row":-2,"col":1}]})"), "move 1: row -2 is negative"},
      {file("many.json", many), "more than 100000 moves"},
      {file("huge.json", std::string(kMaxRecordBytes + 10, ' ')), "more than the 4194304"},
      {"no-such-file.json", "cannot read the file"},
      {"folder", "it is a folder"},
  };
  std::string args;
  for (const Case& c : cases) args += quoted(c.file) + " ";
  const Run r = verify(args);
  // One bad file is enough for exit code 1, yet the good file and every bad one still get their
  // own line, in the order given.
  EXPECT_EQ(r.code, 1) << r.err;
  ASSERT_EQ(r.lines.size(), cases.size()) << r.out << r.err;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_EQ(r.lines[i].at("file"), cases[i].file);
    EXPECT_EQ(r.lines[i].at("valid"), cases[i].error.empty()) << r.lines[i].dump();
    if (!cases[i].error.empty()) {
      // Matches a part of the message only, so the wording around it can change.
      EXPECT_NE(r.lines[i].at("error").get<std::string>().find(cases[i].error), std::string::npos)
          << r.lines[i].dump();
    }
  }
}

TEST_P(Verify, NoFileIsAUsageError) {
  const Run r = verify("");
  EXPECT_EQ(r.code, 2);
  // The complaint goes to stderr alone; stdout stays empty, so a reader of the JSON lines never
  // meets usage text.
  EXPECT_TRUE(r.lines.empty());
  EXPECT_NE(r.err.find("FILE"), std::string::npos) << r.err;
}

// Test names may hold only letters, digits and underscores, so the index picks a name in place of
// the binary's path.
INSTANTIATE_TEST_SUITE_P(Binaries, Verify, testing::Values(VARNEL_BINARY, VARNEL_VERIFY_BINARY),
                         [](const auto& info) { return info.index == 0 ? "varnel" : "varnel_verify"; });

}  // namespace
}  // namespace varnel
