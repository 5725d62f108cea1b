#pragma once

#include <string>

namespace pcr1::traceability {

// The service's password and the tokens it issues never reach a text the station shows, logs or
// stores, whatever a service or a proxy echoes back: every such text passes through SemSegredos.

// Notes a secret of this process (a password read from the plant, a token received). Texts
// shorter than kMinimoSegredo are not noted: blotting out every "ab" would blind the messages and
// a password that short is no secret to anyone anyway.
void GuardaSegredo(const std::string& segredo);
inline constexpr std::size_t kMinimoSegredo = 4;

// `texto` with every noted secret replaced by "***", as written and as a JSON string or a URL
// would spell it (escaped once or twice, percent-encoded).
std::string SemSegredos(std::string texto);

} // namespace pcr1::traceability
