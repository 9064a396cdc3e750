// The game's own small files in a data folder someone else may have
// arranged: links pointing out of it, a pipe, a huge file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/own_files.h"
#include "support/test_dir.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Follows links and has no size limit, unlike readOwnFile(). It gives "" for a file it cannot
// open, so a match with non-empty text also shows that the file exists.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OwnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = varnel::testing_support::freshTestDir("varnel-own-files");
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "outside");
    // The temporary stream closes at the end of the statement, which puts the text on disk before
    // a test reads it.
    std::ofstream(dir / "outside" / "file") << "the player's own";
  }
  void TearDown() override {
    // The error_code form reports a failed removal without throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Reads the target by its real path, so a write that went through a link shows up here.
  std::string outside() const { return readAll(dir / "outside" / "file"); }
  fs::path dir;
};

TEST_F(OwnFiles, ReadingRefusesWhatIsNotASmallRegularFile) {
  const fs::path data = dir / "data";
  std::ofstream(data / "ok.conf") << "x=1\n";
  EXPECT_EQ(readOwnFile(data / "ok.conf").text, "x=1\n");
  EXPECT_TRUE(readOwnFile(data / "missing.conf").missing);

  fs::create_symlink(dir / "outside" / "file", data / "link.conf");
  // Opening a pipe for reading normally waits for a writer, and none comes here, so the reader has
  // to turn it down without waiting.
  ASSERT_EQ(mkfifo((data / "pipe.conf").c_str(), 0644), 0);
  fs::create_directories(data / "folder.conf");
  {
    // One byte over the limit. The inner block closes the stream, so the full size is on disk
    // before the file is read.
    std::ofstream big(data / "big.conf");
    big << std::string(kSmallFileLimit + 1, 'x');
  }
  struct Case {
    const char* name;
    const char* says;
  };
  for (const Case& c : {Case{"link.conf", "link"}, Case{"pipe.conf", "pipe"}, Case{"folder.conf", "folder"},
                        Case{"big.conf", "bytes"}}) {
    SCOPED_TRACE(c.name);
    const auto started = std::chrono::steady_clock::now();
    const FileText read = readOwnFile(data / c.name);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "waited on it";
    EXPECT_FALSE(read.text);
    // Refused differs from missing: the file is there, and problem says why it was not read.
    EXPECT_FALSE(read.missing);
    EXPECT_NE(read.problem.find(c.says), std::string::npos) << read.problem;
  }
}

// The part file is made afresh, so a link put in its place (or in the
// file's) is replaced instead of written through.
TEST_F(OwnFiles, WritingNeverFollowsALink) {
  const fs::path data = dir / "data";
  // A relative target is resolved from the link's own folder, so from data this leads to
  // dir/outside/file.
  fs::create_symlink("../outside/file", data / "window.conf.part");
  EXPECT_EQ(writeOwnFile(data / "window.conf", "x=1\n"), "");
  EXPECT_EQ(outside(), "the player's own");
  EXPECT_EQ(readAll(data / "window.conf"), "x=1\n");
  // symlink_status() looks at the entry itself, so a leftover link would be found even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(data / "window.conf.part")));

  fs::remove(data / "window.conf");
  fs::create_symlink("../outside/file", data / "window.conf");
  EXPECT_EQ(writeOwnFile(data / "window.conf", "x=2\n"), "");
  EXPECT_EQ(outside(), "the player's own");
  EXPECT_FALSE(isLink(data / "window.conf"));
  EXPECT_EQ(readAll(data / "window.conf"), "x=2\n");
}

TEST_F(OwnFiles, ALinkedFolderIsRefused) {
  fs::create_directory_symlink(dir / "outside", dir / "linked");
  EXPECT_NE(ownFolder(dir / "linked").find("link"), std::string::npos);
  // Here the link is the parent folder and not the file, and the write must be refused as well.
  EXPECT_NE(writeOwnFile(dir / "linked" / "window.conf", "x=1\n"), "");
  EXPECT_FALSE(fs::exists(dir / "outside" / "window.conf"));
  // A missing folder is made; a file in its place is not a folder.
  EXPECT_EQ(ownFolder(dir / "data" / "new" / "deeper"), "");
  EXPECT_TRUE(fs::is_directory(dir / "data" / "new" / "deeper"));
  EXPECT_NE(ownFolder(dir / "outside" / "file"), "");
}

}  // namespace
