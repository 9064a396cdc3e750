#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Debug lines reach stderr only when verbose; sinks hear every level.
enum class LogLevel { Debug, Info, Warning, Error };

// Debug log. Lines go to stderr (unless muted) and to every attached sink,
// so tests and the automation driver can read them back line by line.
class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  static void debug(std::string_view line);
  static void info(std::string_view line);
  static void warn(std::string_view line);
  static void error(std::string_view line);
  static void write(LogLevel level, std::string_view line);

  // Returns an id for removeSink.
  static int addSink(Sink sink);
  static void removeSink(int id);
  static void setStderr(bool on);
  // --verbose: the per-cell and per-step lines and document dumps too.
  static void setVerbose(bool on);
  static bool verbose();
};

// Collects log lines while alive; used by tests and the driver.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  // Returns the lines collected so far and forgets them.
  std::vector<std::string> take();
  void clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<std::string> lines_;
};

}  // namespace plat
