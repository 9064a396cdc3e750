/*
 * Sends each log line to stderr, if that is switched on, and then to the registered sinks in order
 * of their ids. LogCapture is a sink that gathers lines for as long as it lives.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace plat {

namespace {
struct LogState {
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool toStderr = true;
};
// Built on first use, so logging works even from the constructors of other static objects.
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void Log::info(std::string_view line) { write(LogLevel::Info, line); }
void Log::error(std::string_view line) { write(LogLevel::Error, line); }

void Log::write(LogLevel level, std::string_view line) {
  auto& s = state();
  std::string text(line);
  if (s.toStderr) {
    std::fprintf(stderr, "%s %s\n", level == LogLevel::Error ? "[error]" : "[info]", text.c_str());
  }
  // Copy: a sink may remove itself while being called.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(level, text);
}

int Log::addSink(Sink sink) {
  auto& s = state();
  // Ids count upward and are not reused, so a stale id cannot remove a newer sink.
  int id = s.nextId++;
  s.sinks[id] = std::move(sink);
  return id;
}

void Log::removeSink(int id) { state().sinks.erase(id); }
void Log::setStderr(bool on) { state().toStderr = on; }

LogCapture::LogCapture() {
  // The sink holds this object's address, which is why the destructor must unregister it.
  id_ = Log::addSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}
LogCapture::~LogCapture() { Log::removeSink(id_); }

bool LogCapture::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::vector<std::string> LogCapture::take() {
  std::vector<std::string> out;
  out.swap(lines_);
  return out;
}

}  // namespace plat
