#include "SoakPlant.h"

#include "database/Query.h"
#include "database/Settings.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace pcr1::soak {

namespace {
using database::Query;
using database::Value;
} // namespace

bool Especie::admite(int faixa) const {
  return faixas.empty() || std::find(faixas.begin(), faixas.end(), faixa) != faixas.end();
}

SoakPlant::SoakPlant(const std::filesystem::path& dir, int animais, std::uint64_t seed) : dir_(dir) {
  database::plant::DemoOptions opcoes;
  // Company 1's schedule takes about a third of the day's documents; room for every animal
  // of the run, the ones read without documents included.
  opcoes.documents = std::clamp(animais * 3 + 600, 600, database::plant::kMaxDocumentsPerDay);
  opcoes.workstation = kEstacao;
  opcoes.seed = seed;
  demo_ = database::plant::setupDemo(dir_, opcoes, 1'000);
  db_ = conecta();

  // Every destination gets the traceability acronyms, so untraced lots take "NR" animal after
  // animal, as the plant registers them.
  Query(*db_, "INSERT INTO VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE (ID_DESTINO_PROCEDENCIA, SIGLA, IDENTIFICACAO_SIGLA)\n"
              "SELECT D.ID_DESTINO_ABATE, S.SIGLA, S.IDENTIFICACAO_SIGLA\n"
              "  FROM VORTA_PEC.DESTINO_ABATE D,\n"
              "       (SELECT DISTINCT SIGLA, IDENTIFICACAO_SIGLA FROM VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE) S\n"
              " WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE X\n"
              "                    WHERE X.ID_DESTINO_PROCEDENCIA = D.ID_DESTINO_ABATE)")
      .execSql();
  raca_ = Query(*db_, "SELECT MIN(CODIGO_RACA) FROM VORTA_PEC.RACA").open().field(0).asText();
  Query m(*db_, "SELECT SIGLA FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO\n"
                " WHERE VISIB_CALHA = 1 AND NVL(ATIVO,1) = 1 ORDER BY SIGLA");
  for (m.open(); !m.eof(); m.next()) motivosDaCalha_.push_back(m.field(0).asText());
  carregaLotes();
}

std::unique_ptr<database::Connection> SoakPlant::conecta() const {
  std::map<std::string, std::string> texto;
  std::ifstream in(demo_.connectionFile);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (const auto eq = l.find('='); eq != std::string::npos) texto[l.substr(0, eq)] = l.substr(eq + 1);
  }
  auto c = std::make_unique<database::Connection>();
  c->setDatabase(dir_.string());
  c->setUserName(texto.at("USER NAME"));
  c->setPassword(texto.at("PASSWORD"));
  c->setRolePassword(database::Settings::loadFile(demo_.settingsFile).rolePassword.value());
  c->setParam("DEFAULT COMPANY", std::to_string(kEmpresa));
  c->open();
  return c;
}

void SoakPlant::carregaLotes() {
  Query q(*db_, "SELECT L.ID_LOTE_ABATE, L.SEQUENCIA, L.RASTREADO, L.ID_ORDEM_COMPRA_GADO, D.SIGLA DESTINO,\n"
                "       (SELECT SUM(C.QUANTIDADE) FROM VORTA_PEC.LOTE_ABATE_CURRAL C\n"
                "         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CABECAS\n"
                "  FROM VORTA_PEC.LOTE_ABATE L\n"
                "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
                "  LEFT JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
                " WHERE O.CODIGO_EMPRESA = :EMPRESA AND L.DATA = :DATA\n"
                " ORDER BY L.SEQUENCIA");
  q.bindInteger("EMPRESA", kEmpresa).bind("DATA", Value(dia())).open();
  std::vector<long long> ordens;
  long long total = 0;
  for (; !q.eof(); q.next()) {
    Lote l;
    l.id = q.field("ID_LOTE_ABATE").asInteger();
    l.sequencia = q.field("SEQUENCIA").asInteger();
    l.rastreado = q.field("RASTREADO").asInteger() == 1;
    l.destino = q.field("DESTINO").asText();
    l.cabecas = q.field("CABECAS").asInteger();
    total += l.cabecas;
    l.ultimaSequencia = total;
    ordens.push_back(q.field("ID_ORDEM_COMPRA_GADO").asInteger());
    lotes_.push_back(std::move(l));
  }
  for (std::size_t i = 0; i < lotes_.size(); ++i) {
    Lote& l = lotes_[i];
    Query d(*db_, "SELECT D.NUMERO_DIA, G.ID_RECEBIMENTO_GADO FROM VORTA_PEC.DIA D\n"
                  "  JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
                  " WHERE G.ID_LOTE_ABATE = :LOTE\n"
                  "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)\n"
                  " ORDER BY D.ID_DIA");
    for (d.bindInteger("LOTE", l.id).open(); !d.eof(); d.next())
      l.documentos.push_back({d.field(0).asText(), d.field(1).asInteger()});

    // The stamp list shows each truck's stamp once, keyed by its lowest reception of the lot.
    Query c(*db_, "SELECT DISTINCT R.ID_RECEBIMENTO_GADO, E.CARIMBO_RECEPCAO FROM VORTA_PEC.RECEBIMENTO_GADO R\n"
                  "  JOIN VORTA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.EQUIPAMENTO_CODIGO\n"
                  "  JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
                  "  JOIN VORTA_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
                  " WHERE C.ID_LOTE_ABATE = :LOTE\n"
                  " ORDER BY R.ID_RECEBIMENTO_GADO");
    std::map<std::string, long long> chave;
    for (c.bindInteger("LOTE", l.id).open(); !c.eof(); c.next()) {
      const long long recebimento = c.field(0).asInteger();
      l.carimbo[recebimento] = chave.emplace(c.field(1).asText(), recebimento).first->second;
    }

    Query e(*db_, "SELECT DISTINCT E.ID_ESPECIE_GADO, E.SEXO, E.ID_GENERO FROM VORTA_PEC.ITEM_ORDEM_COMPRA_GADO I\n"
                  "  JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
                  " WHERE I.ID_ORDEM_COMPRA_GADO = :ORDEM\n"
                  " ORDER BY E.ID_ESPECIE_GADO");
    for (e.bindInteger("ORDEM", ordens[i]).open(); !e.eof(); e.next()) {
      Especie s{e.field(0).asInteger(), e.field(1).asText(), {}};
      Query f(*db_, "SELECT I.CODIGO_IDADE FROM VORTA_PEC.GENERO_IDADE G\n"
                    "  JOIN VORTA_PEC.IDADE I ON I.ID_IDADE = G.ID_IDADE\n"
                    " WHERE G.ID_GENERO = :GENERO ORDER BY I.CODIGO_IDADE");
      for (f.bind("GENERO", e.field(2)).open(); !f.eof(); f.next())
        s.faixas.push_back(static_cast<int>(f.field(0).asInteger()));
      l.especies.push_back(std::move(s));
    }

    Query dm(*db_, "SELECT DM.MOTIVO_DESCLASSIFICACAO FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM\n"
                   "  JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = DM.ID_DESTINO_ABATE\n"
                   "  JOIN VORTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = DM.MOTIVO_DESCLASSIFICACAO\n"
                   " WHERE D.SIGLA = :DESTINO AND NVL(M.ATIVO,1) = 1 AND M.VISIB_CALHA = 1");
    for (dm.bindText("DESTINO", l.destino).open(); !dm.eof(); dm.next())
      l.motivosQueDesclassificam.push_back(dm.field(0).asText());
  }

  Query r(*db_,
          "SELECT COUNT(*) N FROM VORTA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = :EMPRESA AND DATA_ABATE = :DATA");
  r.bindInteger("EMPRESA", kEmpresa).bind("DATA", Value(dia())).open();
  registradosAntes_ = r.field("N").asInteger();
}

Lote* SoakPlant::lotePorSequencia(long long sequenciaDoLote) {
  for (auto& l : lotes_)
    if (l.sequencia == sequenciaDoLote) return &l;
  return nullptr;
}

std::optional<Documento> SoakPlant::tomaDocumento(Lote& lote) {
  std::lock_guard lock(mutex_);
  if (lote.proximo >= lote.documentos.size()) return std::nullopt;
  return lote.documentos[lote.proximo++];
}

std::optional<Documento> SoakPlant::documentoJaTomado(const Lote& lote) {
  std::lock_guard lock(mutex_);
  if (lote.proximo == 0) return std::nullopt;
  return lote.documentos[lote.proximo - 1];
}

} // namespace pcr1::soak
