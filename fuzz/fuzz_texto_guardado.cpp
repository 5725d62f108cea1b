// Whatever a service sends and whatever the secret, what the client keeps of it is valid UTF-8
// without NUL characters, within its bound, and never holds the secret as written; the
// normalised reading that finds encoded secrets never fails.

#include "StrictUtf8.h"

#include "traceability/Segredos.h"
#include "traceability/TextoGuardado.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pcr1::traceability;
  // The first line is the secret, the rest the text.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto fim = input.find('\n');
  const std::string segredo = input.substr(0, fim);
  const std::string texto = fim == std::string::npos ? std::string() : input.substr(fim + 1);
  GuardaSegredo(segredo);

  const std::string sem = SemSegredos(texto);
  if (segredo.size() >= kMinimoSegredo && segredo.find('*') == std::string::npos)
    check(sem.find(segredo) == std::string::npos);
  TextoNormalizado(texto, true);

  for (const std::size_t limite : {std::size_t{64}, std::size_t{4096}}) {
    const std::string guardado = TextoGuardado(texto, limite);
    std::vector<std::uint32_t> codigos;
    check(fuzzsupport::decodeUtf8(guardado, codigos));
    check(guardado.find('\0') == std::string::npos);
    check(guardado.size() <= limite);
  }
  return 0;
}
