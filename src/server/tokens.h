#pragma once
#include <string>
#include <string_view>

namespace varnel::server {

// A player's token: 256 random bits from the system's generator, written as
// 64 lowercase hex digits. The store keeps only its SHA-256; with that much
// randomness a fast hash is enough (no guessing can walk the space).
std::string newToken();
bool looksLikeToken(std::string_view text);

// Hex SHA-256 of the text.
std::string sha256Hex(std::string_view text);

}  // namespace varnel::server
