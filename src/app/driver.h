#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace plat {
class Engine;
class LogCapture;
class Node;
}  // namespace plat

namespace varnel {

// The automation driver: a line-based remote control that plays the game
// through the same input path as a player. docs/automation.md lists the
// commands. Every command answers with exactly one line.
class Driver {
 public:
  using Args = std::vector<std::string>;
  // A command's answer: "ok", a value, or "error: ..." when it failed.
  struct Answer {
    bool ok = true;
    std::string text = "ok";
    static Answer error(std::string message) { return {false, "error: " + std::move(message)}; }
    static Answer value(std::string v) { return {true, std::move(v)}; }
  };
  using Command = std::function<Answer(Driver&, const Args&)>;

  struct Hooks {
    // Steps one frame of the run (the headless runner steps at 1/60 s).
    std::function<void()> frame;
    // Writes a PNG of the current frame; returns an error text or "".
    std::function<std::string(const std::string& file)> screenshot;
  };

  Driver(plat::Engine& engine, Hooks hooks);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Game layers add commands and dump fields of their own.
  void addCommand(const std::string& name, Command command);
  void addDumpField(std::function<void(nlohmann::json&)> fill);

  // Carries out one line; blank lines and lines starting with '#' give no
  // answer (std::nullopt text is "").
  Answer execute(const std::string& line);
  bool isBlank(const std::string& line) const;

  // Runs a script file: stops at the first error with its line number.
  // Returns the process exit code (0, or 2 on an error).
  int runFile(std::istream& in, std::ostream& out, std::ostream& err);
  // Standard input: answers every line at once and goes on after errors.
  int runInteractive(std::istream& in, std::ostream& out);

  bool finished() const { return finished_; }

  // For commands: one frame, n frames, and the input path.
  void frames(int n);
  void pressAt(plat::Vec2 px);
  void moveTo(plat::Vec2 px);
  void releaseAt(plat::Vec2 px);
  // Screen pixel at the centre of an object's rectangle (or its position).
  plat::Vec2 screenPointOf(const plat::Node& node) const;
  plat::Engine& engine() { return engine_; }

  nlohmann::json dump();

 private:
  void addBuiltins();

  plat::Engine& engine_;
  Hooks hooks_;
  std::map<std::string, Command> commands_;
  std::vector<std::function<void(nlohmann::json&)>> dumpFields_;
  std::unique_ptr<plat::LogCapture> log_;
  bool finished_ = false;
};

// "12" -> 12; false on anything that is not a whole number in range.
bool parseInt(const std::string& text, int& out);
bool parseFloat(const std::string& text, float& out);

}  // namespace varnel
