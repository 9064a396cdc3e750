/*
 * Checks that the listed pictures and sounds exist and look like their kind. assetProblem walks
 * both lists, problemOf compares the first bytes of a file with what its format opens with, and
 * each failure is logged and joined to one text, a line per file. The walk does not stop at the
 * first failure, so one run names every bad file.
 */
#include "templates/asset_check.h"

#include <array>
#include <fstream>
#include <string_view>

#include "engine/assets.h"
#include "engine/log.h"

namespace varnel {

namespace {

// The pictures every game screen draws: the board, its cells and the gems.
constexpr std::array<std::string_view, 19> kPictures{
    "board/board_panel.svg", "board/board_panel_hex.svg", "board/cell.svg",         "board/cell_hex.svg",
    "board/overlay.svg",     "board/overlay_hex.svg",     "board/bomb_overlay.svg", "gems/GemBlue.svg",
    "gems/GemDark.svg",      "gems/GemGreen.svg",         "gems/GemPink.svg",       "gems/GemRed.svg",
    "gems/GemYellow.svg",    "gems/GemBlueHex.svg",       "gems/GemDarkHex.svg",    "gems/GemGreenHex.svg",
    "gems/GemPinkHex.svg",   "gems/GemRedHex.svg",        "gems/GemYellowHex.svg"};

// The clips the game plays.
constexpr std::array<std::string_view, 10> kSounds{"SFX_BlockPlace.wav",        "SFX_Boomb.wav",
                                                   "SFX_ButtonClick.wav",       "SFX_DestroyMultiHexaLine.wav",
                                                   "SFX_DestroyMultiLine.wav",  "SFX_DestroySingleHexaLine.wav",
                                                   "SFX_DestroySingleLine.wav", "SFX_GameOver.wav",
                                                   "SFX_MissPlace.wav",         "BackgroundMusic.ogg"};

// The first bytes of the file, or nothing when it cannot be read.
std::string head(const std::filesystem::path& file, std::size_t n) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string bytes(n, '\0');
  in.read(bytes.data(), std::streamsize(n));
  // A file shorter than n ends the read early, but gcount still tells how much arrived: a 40-byte
  // file gives a 40-byte string, with no padding left for the checks to see.
  bytes.resize(std::size_t(in.gcount()));
  return bytes;
}

// Why the file is no picture or sound of its kind, or empty.
std::string problemOf(const std::filesystem::path& file, std::string_view kind) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing. A folder of that
  // name counts as missing too.
  if (!std::filesystem::is_regular_file(file, ec)) return "it is missing";
  const std::string bytes = head(file, 512);
  if (bytes.empty()) return "it is empty or cannot be read";
  // An SVG may open with an XML declaration or a comment, so its tag may stand anywhere in the 512
  // bytes. A WAV has RIFF at byte 0 and WAVE at byte 8, so it needs 12 bytes; the size is tested
  // before substr, which throws when its start lies past the end.
  const bool fits = kind == "svg"   ? bytes.find("<svg") != std::string::npos
                    : kind == "wav" ? bytes.starts_with("RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WAVE"
                                    : bytes.starts_with("OggS");
  return fits ? std::string() : "it is not " + std::string(kind == "svg" ? "an SVG picture" : "a sound file");
}

}  // namespace

std::string assetProblem(const plat::Assets& assets) {
  // Without the folder every file would fail, so only that one problem is told.
  if (!assets.found()) return assets.problem();
  std::string problems;
  auto check = [&](const std::string& relative, std::string_view kind) {
    const std::filesystem::path file = assets.path(relative);
    const std::string why = problemOf(file, kind);
    if (why.empty()) return;
    const std::string line = relative + " in " + assets.root().string() + " cannot be used: " + why;
    plat::Log::error(line);
    if (!problems.empty()) problems += "\n";
    problems += line;
  };
  for (std::string_view p : kPictures) check("art/" + std::string(p), "svg");
  for (std::string_view s : kSounds) check("sounds/" + std::string(s), s.ends_with(".ogg") ? "ogg" : "wav");
  return problems;
}

}  // namespace varnel
