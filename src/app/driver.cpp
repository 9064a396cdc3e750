/*
 * Turns text lines into player input, stepped frames and one-line answers, so a script or a pipe
 * can play the game. A run loop reads a line, skips it if blank, and passes it to execute, which
 * splits it into words and calls the handler stored under the first word. Handlers push events
 * into the engine's input and then step frames through the hook, so time moves only when a command
 * asks for it. The constructor registers the built-in commands; others added later go into the
 * same table. The quit command sets a flag that the loops, the frame stepping and execute all
 * check.
 */
#include "app/driver.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"

namespace varnel {

using plat::Vec2;

// Skips a leading '+' because from_chars does not take one, then demands that the whole text is
// used up. A false result can still have changed out: "12x" stores 12 and then fails on the 'x',
// so callers must check the result before using the number.
bool parseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  const char* b = text.data();
  const char* e = b + text.size();
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

// Writes out only on success. strtof sets errno but never resets it, so it is cleared first, or an
// older error would fail a good number. The finite check is needed because strtof also reads "nan"
// and "inf".
bool parseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

namespace {

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The rest of the line after the first n words, for values with blanks.
std::string restAfter(const std::string& line, int n) {
  size_t i = 0;
  // Each pass skips blanks and then one word. With n = 3, "prefs set name  two  words " gives "two
  // words": blanks inside the value stay, those at both ends go.
  for (int k = 0; k < n; ++k) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  }
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  std::string rest = line.substr(i);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
  return rest;
}

// The command word is still a[0], so a point needs three words. p.x may already be set when the
// second number fails.
bool parsePoint(const Driver::Args& a, Vec2& p) {
  return a.size() == 3 && parseFloat(a[1], p.x) && parseFloat(a[2], p.y);
}

}  // namespace

Driver::Driver(plat::Engine& engine, Hooks hooks)
    : engine_(engine), hooks_(std::move(hooks)), log_(std::make_unique<plat::LogCapture>()) {
  addBuiltins();
}

// Defined here because the header only declares LogCapture, and unique_ptr needs the full type to
// delete it.
Driver::~Driver() = default;

// A name that is already registered gets the new command in place of the old one.
void Driver::addCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

void Driver::addDumpField(std::function<void(nlohmann::json&)> fill) { dumpFields_.push_back(std::move(fill)); }

// The end of the run is tested before each step, so a long count stops early once a frame makes
// the engine ask to quit.
void Driver::frames(int n) {
  for (int i = 0; i < n && !finished_ && !engine_.quitRequested(); ++i) hooks_.frame();
}

// Stepping a frame after each event keeps a press and the release that follows it in separate
// frames.
void Driver::pressAt(Vec2 px) {
  engine_.input().pushPointerDown(px);
  frames(1);
}

void Driver::moveTo(Vec2 px) {
  engine_.input().pushPointerMove(px);
  frames(1);
}

void Driver::releaseAt(Vec2 px) {
  engine_.input().pushPointerUp(px);
  frames(1);
}

Vec2 Driver::screenPointOf(const plat::Node& node) const { return engine_.camera().worldToScreen(node.worldCentre()); }

nlohmann::json Driver::dump() {
  nlohmann::json j;
  j["t"] = std::round(engine_.scene().time() * 1000.0) / 1000.0;
  j["frame"] = engine_.scene().frameCount();
  j["log"] = log_->take();
  j["sounds"] = engine_.audio().takePlayed();
  // The added fields are filled in last, in the order they were registered, so one that uses a
  // built-in key such as "t" replaces its value.
  for (auto& fill : dumpFields_) fill(j);
  return j;
}

// The first character that is not a blank decides: "  # note" is skipped, while "tap # note" is a
// command. An empty line counts as blank.
bool Driver::isBlank(const std::string& line) const {
  for (char c : line) {
    if (c == '#') return true;
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

Driver::Answer Driver::execute(const std::string& line) {
  Args args = splitWords(line);
  if (args.empty()) return Answer::value("");
  if (finished_) return Answer::error("the run has ended");
  // "key back", "focus lost", "prefs get": the first two words name the command.
  auto it = commands_.find(args[0]);
  // Only the first word is looked up; a second word such as "lost" or "get" is left to the
  // handler.
  if (it == commands_.end()) return Answer::error("unknown command \"" + args[0] + "\"");
  try {
    // The value is cut from the raw line because splitting would lose its spacing. "prefs set KEY"
    // with nothing after it still yields four arguments, the last one empty, so it stores an empty
    // string.
    if (args[0] == "prefs" && args.size() >= 3 && args[1] == "set") {
      // Values may hold blanks: everything after the key is the value.
      Args a{args[0], args[1], args[2], restAfter(line, 3)};
      return it->second(*this, a);
    }
    return it->second(*this, args);
  } catch (const std::exception& e) {
    // An exception thrown by a handler becomes an ordinary error answer, so an interactive session
    // carries on after it.
    return Answer::error(e.what());
  }
}

int Driver::runFile(std::istream& in, std::ostream& out, std::ostream& err) {
  std::string line;
  int number = 0;
  while (!finished_ && !engine_.quitRequested() && std::getline(in, line)) {
    // Blank lines are counted too, so the reported number matches the line in the script file.
    ++number;
    if (isBlank(line)) continue;
    Answer a = execute(line);
    out << a.text << '\n' << std::flush;
    if (!a.ok) {
      err << "script line " << number << ": " << a.text << '\n';
      return 2;
    }
  }
  return 0;
}

int Driver::runInteractive(std::istream& in, std::ostream& out) {
  std::string line;
  while (!finished_ && !engine_.quitRequested() && std::getline(in, line)) {
    if (isBlank(line)) continue;
    out << execute(line).text << '\n' << std::flush;
  }
  return 0;
}

void Driver::addBuiltins() {
  addCommand("frames", [](Driver& d, const Args& a) {
    int n = 0;
    if (a.size() != 2 || !parseInt(a[1], n) || n < 0) return Answer::error("usage: frames N (N >= 0)");
    d.frames(n);
    return Answer{};
  });
  addCommand("wait", [](Driver& d, const Args& a) {
    float s = 0;
    if (a.size() != 2 || !parseFloat(a[1], s) || s < 0 || s > 3600)
      return Answer::error("usage: wait SECONDS (0..3600)");
    // Whole frames at 60 per second, at least one for any positive wait.
    d.frames(int(std::ceil(double(s) * 60.0 - 1e-6)));
    return Answer{};
  });
  // Builds the handler for the three pointer commands, which differ only in the member function
  // called and the usage text. The text is captured as a pointer, so it must outlive the command,
  // as a string literal does.
  auto pointer = [](void (Driver::*fn)(Vec2), const char* usage) {
    return [fn, usage](Driver& d, const Args& a) {
      Vec2 p;
      if (!parsePoint(a, p)) return Answer::error(usage);
      (d.*fn)(p);
      return Answer{};
    };
  };
  addCommand("press", pointer(&Driver::pressAt, "usage: press X Y (screen pixels)"));
  addCommand("move", pointer(&Driver::moveTo, "usage: move X Y (screen pixels)"));
  addCommand("release", pointer(&Driver::releaseAt, "usage: release X Y (screen pixels)"));
  addCommand("tap", [](Driver& d, const Args& a) {
    if (a.size() != 2) return Answer::error("usage: tap NAME");
    plat::Node* n = d.engine().scene().find(a[1]);
    if (!n) return Answer::error("no active object named \"" + a[1] + "\"");
    // The point is worked out once, before the press. The frame that follows may move or remove
    // the object, so the node is not touched again and the release lands on the same pixel.
    Vec2 p = d.screenPointOf(*n);
    d.pressAt(p);
    d.releaseAt(p);
    return Answer{};
  });
  addCommand("key", [](Driver& d, const Args& a) {
    // The keys a player plays with, by the names SDL gives them.
    static const std::map<std::string, int> keys{
        {"1", SDL_SCANCODE_1},           {"2", SDL_SCANCODE_2},         {"3", SDL_SCANCODE_3},
        {"4", SDL_SCANCODE_4},           {"tab", SDL_SCANCODE_TAB},     {"left", SDL_SCANCODE_LEFT},
        {"right", SDL_SCANCODE_RIGHT},   {"up", SDL_SCANCODE_UP},       {"down", SDL_SCANCODE_DOWN},
        {"return", SDL_SCANCODE_RETURN}, {"space", SDL_SCANCODE_SPACE}, {"escape", SDL_SCANCODE_ESCAPE},
        {"b", SDL_SCANCODE_B},           {"r", SDL_SCANCODE_R},         {"c", SDL_SCANCODE_C},
        {"u", SDL_SCANCODE_U},           {"f11", SDL_SCANCODE_F11}};
    // The size is tested before a[1] is read; "back" is not in the table because it has its own
    // input call.
    const auto key = a.size() == 2 ? keys.find(a[1]) : keys.end();
    if (a.size() == 2 && a[1] == "back")
      d.engine().input().pushBackKey();
    else if (key != keys.end())
      d.engine().input().pushKey(key->second);
    else
      return Answer::error("usage: key back|1|2|3|4|tab|left|right|up|down|return|space|escape|b|r|c|u|f11");
    d.frames(1);
    return Answer{};
  });
  addCommand("pad", [](Driver& d, const Args& a) {
    // SDL's own names for a game controller's buttons: a, b, x, y, back,
    // start, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright.
    const int button = a.size() == 2 ? SDL_GameControllerGetButtonFromString(a[1].c_str()) : -1;
    // SDL answers -1 for a name it doesn't know; the second test also refuses buttons that SDL
    // knows but the input layer maps to no key.
    if (button < 0 || plat::Input::keyOfPadButton(button) < 0)
      return Answer::error("usage: pad a|b|x|y|back|start|leftshoulder|rightshoulder|dpup|dpdown|dpleft|dpright");
    d.engine().input().pushPadButton(button);
    d.frames(1);
    return Answer{};
  });
  addCommand("focus", [](Driver& d, const Args& a) {
    if (a.size() != 2 || (a[1] != "lost" && a[1] != "gained")) return Answer::error("usage: focus lost|gained");
    // No frame is stepped here, unlike after a key or a resize; a script that wants one must ask
    // for it.
    d.engine().notifyFocus(a[1] == "gained");
    return Answer{};
  });
  addCommand("safearea", [](Driver& d, const Args& a) {
    float v[4];
    if (a.size() != 5) return Answer::error("usage: safearea X Y W H (screen pixels, top left origin)");
    for (int i = 0; i < 4; ++i)
      if (!parseFloat(a[i + 1], v[i])) return Answer::error("safearea: not a number: " + a[i + 1]);
    if (v[2] <= 0 || v[3] <= 0) return Answer::error("safearea: width and height must be positive");
    d.engine().screen().setSafeArea(plat::Rect{v[0], v[1], v[2], v[3]});
    d.frames(1);
    return Answer{};
  });
  addCommand("resize", [](Driver& d, const Args& a) {
    int w = 0, h = 0;
    if (a.size() != 3) return Answer::error("usage: resize W H (pixels)");
    try {
      w = std::stoi(a[1]);
      h = std::stoi(a[2]);
    } catch (const std::exception&) {
      return Answer::error("resize: not a number");
    }
    if (w < 100 || h < 100 || w > 16384 || h > 16384)
      return Answer::error("resize: each side from 100 to 16384 pixels");
    d.engine().resize(w, h);
    d.frames(1);
    return Answer{};
  });
  addCommand("prefs", [](Driver& d, const Args& a) {
    plat::PrefStore& prefs = d.engine().prefs();
    if (a.size() == 3 && a[1] == "get") {
      auto v = prefs.value(a[2]);
      if (!v) return Answer::value("null");
      if (auto* i = std::get_if<std::int32_t>(&*v)) return Answer::value(std::to_string(*i));
      // Strings are printed as quoted JSON and integers bare, so a stored text "12" differs from
      // the number 12, and the text "null" from a missing key. Escaped line breaks also keep the
      // answer on one line.
      return Answer::value(nlohmann::json(std::get<std::string>(*v)).dump());
    }
    if (a.size() == 4 && a[1] == "set") {
      int i = 0;
      const std::string& text = a[3];
      // Whole numbers are tried first, so 007 is stored as the integer 7, while a number too large
      // for an int falls through and is stored as text.
      if (parseInt(text, i)) {
        prefs.setInt(a[2], i);
      } else if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        // A quoted value is always a string, so "12" can be stored as text.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (!parsed.is_string()) return Answer::error("prefs set: bad quoted string");
        prefs.setString(a[2], parsed.get<std::string>());
      } else {
        prefs.setString(a[2], text);
      }
      return Answer{};
    }
    if (a.size() == 3 && a[1] == "delete") {
      prefs.deleteKey(a[2]);
      return Answer{};
    }
    if (a.size() == 2 && a[1] == "save") {
      if (!prefs.save()) return Answer::error("prefs save: the store could not be written (see the log)");
      return Answer{};
    }
    return Answer::error("usage: prefs get KEY | prefs set KEY VALUE | prefs delete KEY | prefs save");
  });
  addCommand("screenshot", [](Driver& d, const Args& a) {
    if (a.size() != 2) return Answer::error("usage: screenshot FILE");
    if (!d.hooks_.screenshot) return Answer::error("screenshot: no renderer in this run");
    std::string problem = d.hooks_.screenshot(a[1]);
    if (!problem.empty()) return Answer::error("screenshot: " + problem);
    return Answer{};
  });
  addCommand("dump", [](Driver& d, const Args& a) {
    if (a.size() != 1) return Answer::error("usage: dump");
    // The inner call collects the state and the outer one writes it as JSON without indentation,
    // which keeps the answer on a single line.
    return Answer::value(d.dump().dump());
  });
  addCommand("quit", [](Driver& d, const Args& a) {
    if (a.size() != 1) return Answer::error("usage: quit");
    // As closing the window: the game hears the focus go first.
    d.engine().notifyFocus(false);
    d.engine().requestQuit();
    // Later lines given to execute now get an error, but the answer to this one is still written,
    // since the loops test the flag only before reading the next line.
    d.finished_ = true;
    return Answer{};
  });
  addCommand("kill", [](Driver&, const Args& a) -> Answer {
    if (a.size() != 1) return Answer::error("usage: kill");
    // Ends at once, as a crash or power cut would: nothing is saved.
    std::cout << "ok" << std::endl;
    std::_Exit(137);
  });
}

}  // namespace varnel
