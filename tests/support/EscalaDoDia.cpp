/*
 * Reads one company's slaughter day from a plant database. carregaEscala reads the day's lots
 * ordered by SEQUENCIA and gives each one a running total of head as its last sequence. Then, lot
 * by lot, it loads the unregistered documents, the stamp keys, the order's species with their age
 * bands, and the destination's channel reasons. conectaDemo opens a login connection from a demo's
 * key=value connection file. siglasEmTodosOsDestinos copies existing traceability acronyms to the
 * destinations that have none.
 */
#include "EscalaDoDia.h"

#include "database/Query.h"
#include "database/Settings.h"

#include <algorithm>
#include <fstream>

namespace pcr1::testsupport {

using database::Query;
using database::Value;

// A species with no bands admits every band.
bool Especie::admite(int faixa) const {
  return faixas.empty() || std::find(faixas.begin(), faixas.end(), faixa) != faixas.end();
}

namespace {

void carregaDocumentos(database::Connection& db, Lote& l) {
  // These are the DIA documents of the lot's GTAs that no REGISTRO_ABATE refers to yet, in ID_DIA
  // order, each with its GTA's reception.
  Query q(db, "SELECT D.NUMERO_DIA, G.ID_RECEBIMENTO_GADO FROM VORTA_PEC.DIA D\n"
              "  JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
              " WHERE G.ID_LOTE_ABATE = :LOTE\n"
              "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)\n"
              " ORDER BY D.ID_DIA");
  for (q.bindInteger("LOTE", l.id).open(); !q.eof(); q.next())
    l.documentos.push_back({q.field(0).asText(), q.field(1).asInteger()});
}

// The stamp list shows each truck's stamp once, keyed by its lowest reception of the lot.
void carregaCarimbos(database::Connection& db, Lote& l) {
  Query q(db, "SELECT DISTINCT R.ID_RECEBIMENTO_GADO, E.CARIMBO_RECEPCAO FROM VORTA_PEC.RECEBIMENTO_GADO R\n"
              "  JOIN VORTA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.EQUIPAMENTO_CODIGO\n"
              "  JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
              "  JOIN VORTA_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
              " WHERE C.ID_LOTE_ABATE = :LOTE\n"
              " ORDER BY R.ID_RECEBIMENTO_GADO");
  // `chave` keeps the first reception seen for each stamp text; emplace leaves an existing entry
  // alone. With receptions 4 and 7 under stamp "X", carimbo[4] = 4 and carimbo[7] = 4.
  std::map<std::string, long long> chave;
  for (q.bindInteger("LOTE", l.id).open(); !q.eof(); q.next()) {
    const long long recebimento = q.field(0).asInteger();
    l.carimbo[recebimento] = chave.emplace(q.field(1).asText(), recebimento).first->second;
  }
}

void carregaEspecies(database::Connection& db, Lote& l, long long ordem) {
  Query q(db, "SELECT DISTINCT E.ID_ESPECIE_GADO, E.SEXO, E.ID_GENERO FROM VORTA_PEC.ITEM_ORDEM_COMPRA_GADO I\n"
              "  JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
              " WHERE I.ID_ORDEM_COMPRA_GADO = :ORDEM\n"
              " ORDER BY E.ID_ESPECIE_GADO");
  for (q.bindInteger("ORDEM", ordem).open(); !q.eof(); q.next()) {
    // A species whose gender has no GENERO_IDADE rows keeps `faixas` empty, so admite accepts any
    // band.
    Especie e{q.field(0).asInteger(), q.field(1).asText(), {}};
    Query f(db, "SELECT I.CODIGO_IDADE FROM VORTA_PEC.GENERO_IDADE G\n"
                "  JOIN VORTA_PEC.IDADE I ON I.ID_IDADE = G.ID_IDADE\n"
                " WHERE G.ID_GENERO = :GENERO ORDER BY I.CODIGO_IDADE");
    for (f.bind("GENERO", q.field(2)).open(); !f.eof(); f.next())
      e.faixas.push_back(static_cast<int>(f.field(0).asInteger()));
    l.especies.push_back(std::move(e));
  }
}

void carregaMotivos(database::Connection& db, Lote& l) {
  // Only reasons that are active (a null ATIVO counts as active) and visible in the channel, for
  // the lot's destination acronym.
  Query q(db, "SELECT DM.MOTIVO_DESCLASSIFICACAO FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM\n"
              "  JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = DM.ID_DESTINO_ABATE\n"
              "  JOIN VORTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = DM.MOTIVO_DESCLASSIFICACAO\n"
              " WHERE D.SIGLA = :DESTINO AND NVL(M.ATIVO,1) = 1 AND M.VISIB_CALHA = 1");
  for (q.bindText("DESTINO", l.destino).open(); !q.eof(); q.next())
    l.motivosQueDesclassificam.push_back(q.field(0).asText());
}

} // namespace

std::vector<Lote> carregaEscala(database::Connection& db, int empresa, const database::DateTime& dia) {
  // COURO is 1 only when both the plant parameter and the order's flag are 1, with nulls taken as
  // 0. CABECAS sums the lot's pens.
  Query q(db, "SELECT L.ID_LOTE_ABATE, L.SEQUENCIA, L.RASTREADO, L.ID_ORDEM_COMPRA_GADO, D.SIGLA DESTINO,\n"
              "       NVL(P.IMPRIMIR_ETIQUETA_COURO_P1, 0) * NVL(O.IMPRIMIR_ETIQUETA_COURO, 0) COURO,\n"
              "       (SELECT SUM(C.QUANTIDADE) FROM VORTA_PEC.LOTE_ABATE_CURRAL C\n"
              "         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CABECAS\n"
              "  FROM VORTA_PEC.LOTE_ABATE L\n"
              "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
              "  JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
              "  LEFT JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
              " WHERE O.CODIGO_EMPRESA = :EMPRESA AND L.DATA = :DATA\n"
              " ORDER BY L.SEQUENCIA");
  q.bindInteger("EMPRESA", empresa).bind("DATA", Value(dia)).open();
  std::vector<Lote> lotes;
  std::vector<long long> ordens;
  long long total = 0;
  for (; !q.eof(); q.next()) {
    Lote l;
    l.id = q.field("ID_LOTE_ABATE").asInteger();
    l.sequencia = q.field("SEQUENCIA").asInteger();
    l.rastreado = q.field("RASTREADO").asInteger() == 1;
    l.couro = q.field("COURO").asInteger() == 1;
    l.destino = q.field("DESTINO").asText();
    l.cabecas = q.field("CABECAS").asInteger();
    total += l.cabecas;
    // This is a running total in schedule order: lots of 10 and 5 head get 10 and 15.
    l.ultimaSequencia = total;
    ordens.push_back(q.field("ID_ORDEM_COMPRA_GADO").asInteger());
    lotes.push_back(std::move(l));
  }
  // The detail loaders run once the lot list is complete; `ordens[i]` pairs each lot with its
  // purchase order.
  for (std::size_t i = 0; i < lotes.size(); ++i) {
    carregaDocumentos(db, lotes[i]);
    carregaCarimbos(db, lotes[i]);
    carregaEspecies(db, lotes[i], ordens[i]);
    carregaMotivos(db, lotes[i]);
  }
  return lotes;
}

std::unique_ptr<database::Connection> conectaDemo(const database::plant::DemoSetup& demo,
                                                  const std::filesystem::path& dir, int empresa) {
  std::map<std::string, std::string> texto;
  std::ifstream in(demo.connectionFile);
  // Lines are KEY=VALUE split at the first '='. A trailing CR is dropped so CRLF files read the
  // same, lines without '=' are skipped, and a repeated key keeps its last value.
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (const auto eq = l.find('='); eq != std::string::npos) texto[l.substr(0, eq)] = l.substr(eq + 1);
  }
  auto c = std::make_unique<database::Connection>();
  c->setDatabase(dir.string());
  // at() throws when USER NAME or PASSWORD is missing, and value() throws when the settings file
  // has no role password.
  c->setUserName(texto.at("USER NAME"));
  c->setPassword(texto.at("PASSWORD"));
  c->setRolePassword(database::Settings::loadFile(demo.settingsFile).rolePassword.value());
  c->setParam("DEFAULT COMPANY", std::to_string(empresa));
  c->open();
  return c;
}

void siglasEmTodosOsDestinos(database::Connection& db) {
  // Cross-joins each destination that has no acronym row with every distinct acronym and
  // identification pair already present. Destinations with at least one row keep their own rows
  // unchanged.
  Query(db, "INSERT INTO VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE (ID_DESTINO_PROCEDENCIA, SIGLA, IDENTIFICACAO_SIGLA)\n"
            "SELECT D.ID_DESTINO_ABATE, S.SIGLA, S.IDENTIFICACAO_SIGLA\n"
            "  FROM VORTA_PEC.DESTINO_ABATE D,\n"
            "       (SELECT DISTINCT SIGLA, IDENTIFICACAO_SIGLA FROM VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE) S\n"
            " WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE X\n"
            "                    WHERE X.ID_DESTINO_PROCEDENCIA = D.ID_DESTINO_ABATE)")
      .execSql();
}

} // namespace pcr1::testsupport
