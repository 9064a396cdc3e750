/*
 * Sends each log line to stderr and to the registered sinks from one shared state. The level
 * functions all end in write(), which holds the lock while it prints and calls the sinks, so lines
 * from different threads do not interleave. LogCapture is such a sink, registered for exactly its
 * own lifetime.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace plat {

namespace {
struct LogState {
  // Lines may come from a worker thread (the window's first frame is made
  // on one); a sink may itself log.
  std::recursive_mutex lock;
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool toStderr = true;
  bool verbose = false;
};

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "[debug]";
    case LogLevel::Info: return "[info]";
    case LogLevel::Warning: return "[warning]";
    case LogLevel::Error: return "[error]";
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return "[info]";
}
// Built on first use, so logging also works from the constructors of other static objects.
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void Log::debug(std::string_view line) { write(LogLevel::Debug, line); }
void Log::info(std::string_view line) { write(LogLevel::Info, line); }
void Log::warn(std::string_view line) { write(LogLevel::Warning, line); }
void Log::error(std::string_view line) { write(LogLevel::Error, line); }

void Log::write(LogLevel level, std::string_view line) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  std::string text(line);
  // The verbose switch holds back debug lines on stderr only; the sinks below still receive them.
  if (s.toStderr && (level != LogLevel::Debug || s.verbose))
    std::fprintf(stderr, "%s %s\n", prefix(level), text.c_str());
  // Copy: a sink may remove itself while being called.
  auto sinks = s.sinks;
  // Sinks run in the order they were added. One removed by another sink during this loop still
  // hears the current line, because the copy keeps it.
  for (auto& [id, sink] : sinks) sink(level, text);
}

int Log::addSink(Sink sink) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  // Ids only count up, so a late removeSink cannot hit a newer sink by accident.
  int id = s.nextId++;
  s.sinks[id] = std::move(sink);
  return id;
}

void Log::removeSink(int id) {
  std::lock_guard guard(state().lock);
  state().sinks.erase(id);
}
void Log::setStderr(bool on) { state().toStderr = on; }
void Log::setVerbose(bool on) { state().verbose = on; }
bool Log::verbose() { return state().verbose; }

LogCapture::LogCapture() {
  // The sink keeps a pointer to this object, which is why captures cannot be copied and the
  // destructor has to unregister it.
  id_ = Log::addSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}
LogCapture::~LogCapture() { Log::removeSink(id_); }

bool LogCapture::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::vector<std::string> LogCapture::take() {
  std::vector<std::string> out;
  out.swap(lines_);
  return out;
}

}  // namespace plat
