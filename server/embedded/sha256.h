#pragma once
// SHA-256, for the salted password hashes stored in the database file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace server::embedded {

std::array<uint8_t, 32> sha256(std::string_view data);
std::string toHex(std::string_view bytes);

// Salted, iterated hash of a password, as hex text.
std::string passwordHash(std::string_view salt, std::string_view password);
// A fresh random salt, as hex text.
std::string newSalt();
// Compares two texts in time independent of where they differ.
bool sameText(std::string_view a, std::string_view b);

}  // namespace server::embedded
