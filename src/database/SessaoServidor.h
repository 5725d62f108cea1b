#pragma once

// How long a station's session on a server plant may wait, and in which time zone it runs:
// [server] of pcr1.conf. Every wait on the server is bounded, so a stuck statement, a lock held
// by a frozen station or a cut network fails with a message instead of holding the station.
// The values go into the session's own settings at connection time: settings given to a role
// on the server do not apply once the station takes on its role with SET ROLE.

#include <string>
#include <string_view>

namespace pcr1::database {

struct SessaoServidor {
  // Milliseconds; 0 leaves the wait unbounded.
  int statementTimeoutMs = 30'000;
  // The write lock's wait too: longer than the idle time-out, so a station frozen holding the
  // lock is ended by the server before the others give up on it.
  int lockTimeoutMs = 20'000;
  // Longer than the traceability service's whole request (5 s) plus the label's work.
  int idleInTransactionTimeoutMs = 15'000;
  // A silent peer is found by TCP keepalives (seconds) and tcp_user_timeout (ms) for data
  // sent and not acknowledged.
  int keepalivesIdleS = 10;
  int keepalivesIntervalS = 5;
  int keepalivesCount = 3;
  int tcpUserTimeoutMs = 20'000;
  // The plant's zone (e.g. America/Sao_Paulo); empty: the station's own (TZ or /etc/localtime).
  std::string timeZone;

  // pcr1-plantdb's: a long DDL or copy statement is not cut, a lock is still waited for only
  // so long.
  static SessaoServidor administrativa() {
    SessaoServidor s;
    s.statementTimeoutMs = 0;
    s.idleInTransactionTimeoutMs = 0;
    return s;
  }
};

// The station's time zone name as the server knows it: TZ (without a leading ':' or a zoneinfo
// folder), else the zone /etc/localtime points to (UTC without it), else /etc/timezone; empty when
// none names one.
std::string zonaDaEstacao();

// Whether a zone name may go into the server's startup options: nothing that could end it and
// add another option.
bool nomeDeZonaValido(std::string_view zona);

} // namespace pcr1::database
