#include "traceability/Segredos.h"

#include "traceability/JsonWriter.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <vector>

namespace pcr1::traceability {

namespace {

// Passwords are few; tokens come with every request, so only the latest are kept (a token is
// worth nothing once a newer one was issued for the same login).
constexpr std::size_t kMaximoSegredos = 64;

std::mutex guarda;
std::deque<std::string> segredos;
// Every form a kept secret may take in a text, longest first (a twice-escaped password holds the
// once-escaped one). Made when a secret is kept, which is rare, not on each log row.
std::vector<std::string> formas;

std::string semAspas(const std::string& quoted) {
  return quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : quoted;
}

std::string percentual(const std::string& s) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : s) {
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void substitui(std::string& texto, const std::string& de) {
  if (de.empty()) return;
  for (std::size_t i = texto.find(de); i != std::string::npos; i = texto.find(de, i + 3))
    texto.replace(i, de.size(), "***");
}

std::vector<std::string> formasDe(const std::string& s) {
  const std::string uma = semAspas(JsonString(s)), latin = semAspas(JsonString(s, JsonEscapes::Latin1Raw));
  return {semAspas(JsonString(uma)), semAspas(JsonString(latin, JsonEscapes::Latin1Raw)), uma, latin, percentual(s), s};
}

} // namespace

void GuardaSegredo(const std::string& segredo) {
  if (segredo.size() < kMinimoSegredo) return;
  const std::lock_guard trava(guarda);
  if (std::find(segredos.begin(), segredos.end(), segredo) != segredos.end()) return;
  segredos.push_back(segredo);
  if (segredos.size() > kMaximoSegredos) segredos.pop_front();
  formas.clear();
  for (const auto& s : segredos)
    for (auto& f : formasDe(s)) formas.push_back(std::move(f));
  std::stable_sort(formas.begin(), formas.end(), [](const auto& x, const auto& y) { return x.size() > y.size(); });
}

std::string SemSegredos(std::string texto) {
  const std::lock_guard trava(guarda);
  for (const auto& f : formas) substitui(texto, f);
  return texto;
}

} // namespace pcr1::traceability
