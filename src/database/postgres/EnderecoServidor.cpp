#include "database/postgres/EnderecoServidor.h"

#include "database/DatabaseError.h"
#include "database/ExcertoDaEntrada.h"

#include <libpq-fe.h>

#include <memory>

#include <fmt/format.h>

namespace pcr1::database::postgres {

namespace {

bool comecaCom(std::string_view s, std::string_view prefixo) {
  if (s.size() < prefixo.size()) return false;
  for (std::size_t i = 0; i < prefixo.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefixo[i]) return false;
  return true;
}

bool hostLocal(const std::string& host) {
  if (host.empty() || host.front() == '/' || host.front() == '@') return true;
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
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
    throw DatabaseError(fmt::format("Endereço do servidor de banco de dados inválido: {} ({})", ExcertoDaEntrada(texto),
                                    motivo.substr(0, motivo.find('\n'))));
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
  // Several hosts are a list; every one of them must be local for the address to be.
  e.local = true;
  std::string_view hosts = e.host;
  do {
    const auto virgula = hosts.find(',');
    if (!hostLocal(std::string(hosts.substr(0, virgula)))) e.local = false;
    hosts = virgula == std::string_view::npos ? std::string_view() : hosts.substr(virgula + 1);
  } while (!hosts.empty());
  if (!hostaddr.empty() && !hostLocal(hostaddr)) e.local = false;
  return e;
}

} // namespace pcr1::database::postgres
