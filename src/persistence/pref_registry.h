#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// Every key the game keeps in the preference store: its type, what a
// missing key reads as, who writes it and whether that write is flushed.
// Keys that carry a mode are listed once per mode.
enum class PrefType { Int, String };

struct PrefKey {
  std::string key;
  PrefType type = PrefType::Int;
  // What a reader gets while the key is missing; nothing when the reader
  // decides (the theme's preset, today's date) or only presence matters.
  std::optional<int> intDefault;
  std::optional<std::string> stringDefault;
  const char* writer = "";
  // The writer flushes the store right after writing.
  bool flushed = false;
  // Deleted by the game (the saved game keys only).
  bool deletable = false;
};

const std::vector<PrefKey>& prefRegistry();
// The entry of a key, or nullptr for a key the game does not use.
const PrefKey* findPrefKey(std::string_view key);

}  // namespace varnel
