#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pcr1::traceability {

// The service's password and the tokens it issues never reach a text the station shows, logs or
// stores, whatever a service or a proxy echoes back: every such text passes through SemSegredos.

// Notes a secret of this process (a password read from the plant, a token received). Texts
// shorter than kMinimoSegredo are not noted: blotting out every "ab" would blind the messages and
// a password that short is no secret to anyone anyway. The latest secrets are kept, at most
// kMaximoSegredos of them and kLimiteBytesSegredos bytes together; noting a kept one again makes
// it the latest, so the password read for each login is never pushed out by the tokens.
void GuardaSegredo(const std::string& segredo);
inline constexpr std::size_t kMinimoSegredo = 4;
inline constexpr std::size_t kMaximoSegredos = 64;
inline constexpr std::size_t kLimiteBytesSegredos = std::size_t{64} * 1024;
// The bytes of the secrets kept now.
std::size_t BytesDeSegredos();

// `texto` with every noted secret replaced by "***", however the reply spelled it: the text is
// also read with HTML entities, JSON escapes and percent-encoding decoded (again and again, as a
// proxy's page may quote a JSON body that quotes a form), and what a secret covers there is
// blotted out in the text as it was.
std::string SemSegredos(std::string_view texto);

// The text read as a person or a program would after undoing every encoding above, until
// nothing more is decoded (at most kPassagensNormalizacao rounds); `maisEspaco` also reads "+"
// as a blank, as a form does.
std::string TextoNormalizado(std::string_view texto, bool maisEspaco = false);
inline constexpr int kPassagensNormalizacao = 16;

} // namespace pcr1::traceability
