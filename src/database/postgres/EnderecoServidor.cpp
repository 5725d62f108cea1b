#include "database/postgres/EnderecoServidor.h"

#include "database/DatabaseError.h"
#include "database/ExcertoDaEntrada.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <vector>

#include <fmt/format.h>

namespace pcr1::database::postgres {

namespace {

bool comecaCom(std::string_view s, std::string_view prefixo) {
  if (s.size() < prefixo.size()) return false;
  for (std::size_t i = 0; i < prefixo.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefixo[i]) return false;
  return true;
}

// A literal loopback address (127.0.0.0/8, ::1): no name that a resolver could send elsewhere.
bool loopbackLiteral(std::string h) {
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, h.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Where libpq goes for one host entry: a socket folder (or an abstract socket) stays on this
// computer, an address only when it is a literal loopback one.
bool hostLocal(const std::string& host) {
  if (!host.empty() && (host.front() == '/' || host.front() == '@')) return true;
  return loopbackLiteral(host);
}

bool todosLocais(std::string_view lista) {
  do {
    const auto virgula = lista.find(',');
    if (!hostLocal(std::string(lista.substr(0, virgula)))) return false;
    lista = virgula == std::string_view::npos ? std::string_view() : lista.substr(virgula + 1);
  } while (!lista.empty());
  return true;
}

std::string ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v != nullptr ? v : "";
}

// The address as it may be shown: a password in its user part or its parameters replaced, also
// where libpq's message repeats it.
std::string semSenha(std::string texto, std::string motivo, std::string& motivoSemSenha) {
  std::vector<std::string> senhas;
  static const std::regex usuario(R"(^(postgres(?:ql)?://[^/@?]*?:)([^@/?]*)@)", std::regex::icase);
  static const std::regex parametro(R"(([?&]password=)([^&]*))", std::regex::icase);
  for (const std::regex* r : {&usuario, &parametro})
    for (auto it = std::sregex_iterator(texto.begin(), texto.end(), *r); it != std::sregex_iterator(); ++it)
      if ((*it)[2].length() > 0) senhas.push_back((*it)[2].str());
  texto = std::regex_replace(texto, usuario, "$1***@");
  texto = std::regex_replace(texto, parametro, "$1***");
  for (const std::string& senha : senhas)
    for (auto pos = motivo.find(senha); pos != std::string::npos; pos = motivo.find(senha, pos + 3))
      motivo.replace(pos, senha.size(), "***");
  motivoSemSenha = std::move(motivo);
  return texto;
}

} // namespace

bool ehEnderecoServidor(std::string_view nome) {
  return comecaCom(nome, "postgresql://") || comecaCom(nome, "postgres://");
}

EnderecoServidor analisaEndereco(std::string_view endereco) {
  const std::string texto(endereco);
  char* erro = nullptr;
  std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> opcoes(PQconninfoParse(texto.c_str(), &erro),
                                                                      &PQconninfoFree);
  if (!opcoes) {
    // libpq's message may quote the address; only a bounded excerpt of it is repeated.
    const std::string motivo = erro != nullptr ? erro : "";
    PQfreemem(erro);
    std::string motivoSemSenha;
    const std::string mostrado = semSenha(texto, motivo.substr(0, motivo.find('\n')), motivoSemSenha);
    throw DatabaseError(fmt::format("Endereço do servidor de banco de dados inválido: {} ({})",
                                    ExcertoDaEntrada(mostrado), motivoSemSenha));
  }
  EnderecoServidor e;
  e.endereco = texto;
  std::string hostaddr;
  for (const PQconninfoOption* o = opcoes.get(); o->keyword != nullptr; ++o) {
    const std::string chave = o->keyword;
    const std::string valor = o->val != nullptr ? o->val : "";
    if (chave == "password" && !valor.empty())
      throw DatabaseError("O endereço do servidor de banco de dados não pode conter a senha: informe-a em PASSWORD.");
    if (chave == "host") e.host = valor;
    if (chave == "hostaddr") hostaddr = valor;
    if (chave == "dbname") e.banco = valor;
  }
  if (e.banco.empty())
    throw DatabaseError(
        fmt::format("Endereço do servidor de banco de dados sem o nome do banco: {}", ExcertoDaEntrada(texto)));
  // What libpq will really connect to decides, not how the address reads: a missing host or
  // address comes from the environment, and a service names it in a file this does not read (so
  // it counts as remote). Without any, libpq uses its socket folder.
  std::string servico;
  for (const PQconninfoOption* o = opcoes.get(); o->keyword != nullptr; ++o)
    if (std::string_view(o->keyword) == "service" && o->val != nullptr) servico = o->val;
  if (servico.empty()) servico = ambiente("PGSERVICE");
  if (hostaddr.empty()) hostaddr = ambiente("PGHOSTADDR");
  std::string host = e.host.empty() ? ambiente("PGHOST") : e.host;
  if (!hostaddr.empty())
    e.local = todosLocais(hostaddr);
  else if (!host.empty())
    e.local = todosLocais(host);
  else
    e.local = servico.empty();
  return e;
}

} // namespace pcr1::database::postgres
