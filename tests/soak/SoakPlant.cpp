#include "SoakPlant.h"

#include "database/Query.h"

#include <algorithm>

namespace pcr1::soak {

namespace {
using database::Query;
using database::Value;
} // namespace

SoakPlant::SoakPlant(const std::filesystem::path& dir, int animais, std::uint64_t seed) : dir_(dir) {
  database::plant::DemoOptions opcoes;
  // Company 1's schedule takes about a third of the day's documents; room for every animal
  // of the run, the ones read without documents included.
  opcoes.documents = std::clamp(animais * 3 + 600, 600, database::plant::kMaxDocumentsPerDay);
  opcoes.workstation = kEstacao;
  opcoes.seed = seed;
  demo_ = database::plant::setupDemo(dir_, opcoes, 1'000);
  db_ = conecta();

  testsupport::siglasEmTodosOsDestinos(*db_);
  raca_ = Query(*db_, "SELECT MIN(CODIGO_RACA) FROM VORTA_PEC.RACA").open().field(0).asText();
  Query m(*db_, "SELECT SIGLA FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO\n"
                " WHERE VISIB_CALHA = 1 AND NVL(ATIVO,1) = 1 ORDER BY SIGLA");
  for (m.open(); !m.eof(); m.next()) motivosDaCalha_.push_back(m.field(0).asText());
  lotes_ = testsupport::carregaEscala(*db_, kEmpresa, dia());
  Query r(*db_,
          "SELECT COUNT(*) N FROM VORTA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = :EMPRESA AND DATA_ABATE = :DATA");
  r.bindInteger("EMPRESA", kEmpresa).bind("DATA", Value(dia())).open();
  registradosAntes_ = r.field("N").asInteger();
}

std::unique_ptr<database::Connection> SoakPlant::conecta() const {
  return testsupport::conectaDemo(demo_, dir_, kEmpresa);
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
