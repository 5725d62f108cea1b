/*
 * Chooses the workstation name: the remote-desktop client name when it passes the rules, otherwise
 * the short host name. Lengths are counted in UTF-8 characters, not bytes, and the winner is
 * upper-cased by the engine's code-page routine. The public entry points only read the environment
 * and the host, then leave the decision to nomeEstacaoDe.
 */
#include "database/NomeEstacao.h"

#include "database/engine/LetterCase.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace pcr1::database {

namespace {

constexpr std::size_t kMaxName = 15;

// Counts every byte that is not a continuation byte (10xxxxxx), which is one per character; "ÿ" is
// two bytes but counts once.
std::size_t characters(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// Stops at the lead byte of character n + 1, so a multi-byte character is never cut in half.
std::string firstCharacters(std::string_view s, std::size_t n) {
  std::size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return std::string(s.substr(0, i));
}

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

} // namespace

std::string hostName() {
  char buf[HOST_NAME_MAX + 1] = {};
  // The zeroed buffer and the length one short of its size keep a terminating zero even if a long
  // name is cut. A failure gives an empty name.
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string name(buf);
  // The network name is the host part only, as short names go.
  if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return firstCharacters(name, kMaxName);
}

std::string nomeEstacaoDe(const char* clientName, const std::string& host, bool validado) {
  std::string client = clientName != nullptr ? clientName : "";
  // Length is measured before trimming. An over-long name drops back to the host name only in the
  // unvalidated form.
  if (!validado && characters(client) > kMaxName) client.clear(); // too long for the name buffer: absent
  client = trimmed(client);
  // Names shorter than four characters and the placeholders "Console" and "MS Sans Serif" fall
  // back to the host name.
  bool usable = !client.empty() && client != "Console" && client != "MS Sans Serif" && characters(client) >= 4;
  if (validado && (client.find('?') != std::string::npos || client.find("\xC3\xBF") != std::string::npos))
    usable = false;
  return engine::upperCodePage(usable ? client : host);
}

std::string NomeEstacao() { return nomeEstacaoDe(std::getenv("ClientName"), hostName(), false); }

std::string NomeEstacaoValidado() { return nomeEstacaoDe(std::getenv("ClientName"), hostName(), true); }

bool ContemNaoNumerico(std::string_view texto) {
  return std::any_of(texto.begin(), texto.end(), [](char c) { return c < '0' || c > '9'; });
}

} // namespace pcr1::database
