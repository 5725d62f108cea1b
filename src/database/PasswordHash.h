#pragma once

#include <string>
#include <string_view>

namespace pcr1::database {

// Salted PBKDF2-HMAC-SHA256, stored as "pbkdf2-sha256$ITERATIONS$SALT_HEX$HASH_HEX".
inline constexpr int kDefaultPasswordIterations = 60'000;

std::string hashPassword(std::string_view password, int iterations = kDefaultPasswordIterations);
// Constant-time comparison; false for a malformed stored text.
bool verifyPassword(std::string_view password, std::string_view stored);
// A random text of `length` upper-case letters and digits (the plant role password's form).
std::string randomSecret(std::size_t length);

} // namespace pcr1::database
