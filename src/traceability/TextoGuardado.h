#pragma once

// What the station keeps or shows of a text that came from the traceability service (a reply,
// an error page, a message made from one): free of secrets, valid UTF-8 and of bounded size,
// whatever the service sent.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pcr1::traceability {

// A message the client raises (the technical line, the headless state line, the --check output
// and the integration log's failure replies all carry it): a few lines on a screen.
inline constexpr std::size_t kLimiteMensagem = std::size_t{2} * 1024;
// Bytes read past a limit before the secrets are blotted out, so a secret that the cut would
// split is still recognised whole and then cut away.
inline constexpr std::size_t kMargemCorte = std::size_t{64} * 1024;

// Bytes that are not UTF-8 become U+FFFD and NUL characters go: a text a database column, a
// JSON line and a screen all take.
std::string TextoValido(std::string_view texto);

// At most `limite` bytes, cut on a character boundary and marked " [cortado: N bytes]", N being
// the text's size. `cortadoDe`: the text is already a cut part of a text of that size, and is
// marked as such whatever its size.
std::string CortaTexto(std::string texto, std::size_t limite, std::optional<std::size_t> cortadoDe = {});

// `texto` without secrets (SemSegredos), made valid (TextoValido) and cut to `limite`.
std::string TextoGuardado(std::string_view texto, std::size_t limite);

} // namespace pcr1::traceability
