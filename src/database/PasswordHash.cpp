/*
 * Builds and checks self-describing PBKDF2 records. hashPassword draws a 16-byte salt, derives a
 * 32-byte key, and writes the iteration count, the salt and the key in lowercase hex, separated by
 * '$'. verifyPassword splits a stored record at its first two '$', derives again with that
 * record's salt and count, and compares the results. A failing random source or derivation throws
 * DatabaseError, while a malformed record gives false.
 */
#include "database/PasswordHash.h"

#include "database/DatabaseError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <vector>

namespace pcr1::database {

namespace {

std::string toHex(const unsigned char* p, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    // High nibble first, so the byte 0xA5 becomes "a5".
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Odd length is refused, and each pair must parse in full as base 16, so "1g" fails. Upper-case
// digits are accepted as well, and an empty text gives an empty vector.
bool fromHex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
    if (ec != std::errc() || p != hex.data() + i + 2) return false;
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

std::vector<unsigned char> derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations) {
  std::vector<unsigned char> key(32);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1)
    throw DatabaseError("password hashing failed");
  return key;
}

} // namespace

std::string hashPassword(std::string_view password, int iterations) {
  std::vector<unsigned char> salt(16);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) throw DatabaseError("no random source");
  const auto key = derive(password, salt, iterations);
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + toHex(salt.data(), salt.size()) + "$" +
         toHex(key.data(), key.size());
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  constexpr std::string_view prefix = "pbkdf2-sha256$";
  if (stored.substr(0, prefix.size()) != prefix) return false;
  stored.remove_prefix(prefix.size());
  const auto d1 = stored.find('$');
  if (d1 == std::string_view::npos) return false;
  const auto d2 = stored.find('$', d1 + 1);
  if (d2 == std::string_view::npos) return false;
  int iterations = 0;
  auto [p, ec] = std::from_chars(stored.data(), stored.data() + d1, iterations);
  if (ec != std::errc() || p != stored.data() + d1 || iterations < 1) return false;
  std::vector<unsigned char> salt, expected;
  // The hash part is everything after the second '$', so a third '$' makes fromHex fail. An empty
  // salt still parses.
  if (!fromHex(stored.substr(d1 + 1, d2 - d1 - 1), salt) || !fromHex(stored.substr(d2 + 1), expected)) return false;
  const auto key = derive(password, salt, iterations);
  // The lengths are checked first so that CRYPTO_memcmp never reads past the shorter vector; its
  // running time does not depend on where the bytes differ.
  return key.size() == expected.size() && CRYPTO_memcmp(key.data(), expected.data(), key.size()) == 0;
}

std::string randomSecret(std::size_t length) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out;
  // A length of 0 gives an empty text. Rejected bytes make the loop draw again, so the number of
  // draws is not fixed.
  while (out.size() < length) {
    unsigned char b = 0;
    if (RAND_bytes(&b, 1) != 1) throw DatabaseError("no random source");
    if (b < 252) out += alphabet[b % 36]; // 252 = 7 * 36 keeps the choice uniform
  }
  return out;
}

} // namespace pcr1::database
