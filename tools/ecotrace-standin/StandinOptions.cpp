#include "ecotrace-standin/StandinOptions.h"

#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

namespace pcr1::standin {

namespace {

// Splits at the first '=', so the value may itself hold '=': "/a=b=c" gives path "/a" and value
// "b=c". An empty value such as "/x=" passes through unchanged.
std::pair<std::string, std::string> pathAndValue(const std::string& option, const std::string& text) {
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || text[0] != '/')
    throw std::invalid_argument(fmt::format("{} expects PATH=VALUE with PATH starting with '/': {}", option, text));
  return {text.substr(0, eq), text.substr(eq + 1)};
}

// The used count rejects trailing text ("12ms" stops at 2 of 4 characters). An overflow makes stoi
// throw, and the catch then sets used to 0. The empty check is needed because empty text leaves
// used at 0, which equals its size, and would otherwise pass as 0.
int number(const std::string& option, const std::string& text, int minimum) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || value < minimum)
    throw std::invalid_argument(fmt::format("{}: not a number of at least {}: {}", option, minimum, text));
  return value;
}

void setMode(PathBehaviour& b, const std::string& text) {
  const auto colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const bool hasStatus = colon != std::string::npos;
  const auto mode = replyModeNamed(name);
  if (!mode) throw std::invalid_argument("--reply: unknown mode: " + text);
  b.mode = *mode;
  if (hasStatus) {
    if (b.mode != ReplyMode::HttpError && b.mode != ReplyMode::HttpText)
      throw std::invalid_argument("--reply: only http-error and http-text take a status: " + text);
    b.status = number("--reply", text.substr(colon + 1), 100);
    if (b.status > 599) throw std::invalid_argument("--reply: status out of range: " + text);
  }
}

} // namespace

// The help text printed by the program's main on --help.
const char* StandinUsage() {
  return R"(Usage: ecotrace-standin [SWITCHES]

A stand-in for the traceability service, listening on 127.0.0.1 only.

  --port N             port to listen on (default 8089; 0 takes a free port); a port in
                       use is refused (exit 1)
  --users FILE         accounts that may log in, one "email:password" a line ('#' starts a
                       comment); without it any non-empty email and password get a token
  --record FILE        append every request as one JSON line (method, path, target, headers,
                       body; the value of any "password" member is written as ***)
  --reply PATH=MODE    how PATH answers:
                         ok              200, {"msg": ..., "success": true} (logins: a token)
                         fail            200, "success": false
                         fail-text       200, "success": "false" (as text)
                         http-error[:N]  status N (default 500), body {"error": message}
                         http-text[:N]   status N (default 500), plain-text body
                         not-json        200, a plain-text body
                         empty           200, no body
                         drop            announces a body, then drops the connection
  --times PATH=N       the --reply mode serves only the first N requests of PATH, then ok
  --delay PATH=MS      wait MS milliseconds before answering PATH (with --times, only the
                       first N requests)
  --message PATH=TEXT  the message of the reply (msg, error or the plain-text body)
  --body PATH=TEXT     the exact body of the reply, whatever the mode
  --echo PATH          the message of the reply is the request as received (its start line,
                       headers and body), as a careless service or a proxy's error page echoes it
  --verbose            one line per request on standard error
  --help               this text

Logins: POST /Ecotrace/Autenticacao {"cnpj","email","password"} and POST /auth/get-token
{"email","password"} answer {"token": ...}; a refused login answers 401. Every other path is an
operation: it needs a token from a login (header x-access-token, or Authorization: Bearer) and
answers the reply convention. Paths ending in /codigo-barras or /SolicitaCodigoBarras answer a
barcode record built from the query string; paths ending in /sequencial or /ConsultaSequencial a
sequence record. PATH is matched exactly as the request names it, without the query string.
)";
}

// Strips a trailing '\r' so files with CRLF line ends work. The split is at the first colon, so a
// password may contain ':'. A repeated email keeps its last line. A file holding only comments
// yields an empty map, which the server treats as letting any non-empty login in.
std::map<std::string, std::string> ReadUsersFile(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::invalid_argument("--users: cannot read " + file);
  std::map<std::string, std::string> users;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == line.size())
      throw std::invalid_argument(fmt::format("--users: {} line {}: expected email:password", file, lineNumber));
    users[line.substr(0, colon)] = line.substr(colon + 1);
  }
  return users;
}

// --help and --verbose take no value; every other switch consumes the next argument. Because of
// that, an unknown switch in last place is reported as a missing value. --help does not stop the
// parse, so a later bad switch still throws.
StandinCommand ParseStandinArguments(const std::vector<std::string>& args) {
  StandinCommand command;
  auto& config = command.config;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help" || option == "-h") {
      command.help = true;
      continue;
    }
    if (option == "--verbose") {
      config.quiet = false;
      continue;
    }
    if (i + 1 >= args.size()) throw std::invalid_argument(option + ": missing value (see --help)");
    const std::string& value = args[++i];
    if (option == "--port") {
      // Only 0..65535 are accepted, and 0 lets the server pick a free port.
      config.port = number(option, value, 0);
      if (config.port > 65535) throw std::invalid_argument("--port: out of range: " + value);
    } else if (option == "--users") {
      config.users = ReadUsersFile(value);
    } else if (option == "--record") {
      config.recordFile = value;
    } else if (option == "--reply") {
      const auto [path, mode] = pathAndValue(option, value);
      setMode(config.paths[path], mode);
    } else if (option == "--times") {
      const auto [path, n] = pathAndValue(option, value);
      config.paths[path].times = number(option, n, 0);
    } else if (option == "--delay") {
      const auto [path, ms] = pathAndValue(option, value);
      config.paths[path].delayMs = number(option, ms, 0);
    } else if (option == "--message") {
      const auto [path, text] = pathAndValue(option, value);
      config.paths[path].message = text;
    } else if (option == "--body") {
      const auto [path, text] = pathAndValue(option, value);
      config.paths[path].body = text;
    } else if (option == "--echo") {
      // --echo takes a bare path, with no '=' and no check for a leading '/'.
      config.paths[value].echo = true;
    } else {
      throw std::invalid_argument("unknown switch: " + option + " (see --help)");
    }
  }
  return command;
}

} // namespace pcr1::standin
