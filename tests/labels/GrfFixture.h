#pragma once

// Printer-graphics rows on a label test plant, a scratch working folder for the port file, and
// window dialogs that record what they show and answer the sub-windows from the test.

#include "database/SharedHelpers.h"
#include "labels/GrfDialogs.h"
#include "labels/LabelFixture.h"
#include "labels/TF_ImpressaoGRF7.h"
#include "labels/TF_ImpressaoGRF7_Enviar.h"
#include "labels/TF_PortaImpressao7.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcr1::testsupport {

// Runs the test from a folder of its own and comes back after.
class ScopedWorkingDir {
public:
  explicit ScopedWorkingDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~ScopedWorkingDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  ScopedWorkingDir(const ScopedWorkingDir&) = delete;
  ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
  std::filesystem::path previous_;
};

struct GrfDialogsGravados : labels::GrfDialogs {
  struct Mostrado {
    Tipo tipo;
    std::string texto;
  };
  std::vector<Mostrado> mensagens;
  std::vector<std::string> erros;
  std::function<void(labels::TF_PortaImpressao7&)> porta;
  std::function<void(labels::TF_ImpressaoGRF7_Enviar&)> enviar;
  int portasAbertas = 0, enviosAbertos = 0;

  void Mensagem(const std::string& texto, Tipo tipo) override { mensagens.push_back({tipo, texto}); }
  void Erro(const std::string& texto) override { erros.push_back(texto); }
  void PortaImpressao(labels::TF_PortaImpressao7& d) override {
    ++portasAbertas;
    if (porta) porta(d);
  }
  void Enviar(labels::TF_ImpressaoGRF7_Enviar& j) override {
    ++enviosAbertos;
    if (enviar) enviar(j);
  }
  std::vector<std::string> textos() const {
    std::vector<std::string> out;
    for (const auto& m : mensagens) out.push_back(m.texto);
    return out;
  }
};

// GRF rows written per test.
inline void pacoteGrf(TestPlant& plant, int id, const std::string& descricao) {
  plant.insert("VORTA_PCP.PACOTE_GRF", {{"ID_PACOTE_GRF", id}, {"DESCRICAO", descricao}});
}
inline void arquivoGrf(TestPlant& plant, int id, int pacote, const std::string& nome, const database::Value& conteudo) {
  plant.insert("VORTA_PCP.ARQUIVOS_GRF",
               {{"ID_ARQUIVOS_GRF", id}, {"ID_PACOTE_GRF", pacote}, {"NOME_ARQUIVO", nome}, {"ARQUIVO", conteudo}});
}
inline void layoutGrf(TestPlant& plant, int layout, const std::vector<int>& pacotes) {
  if (plant.scalar("SELECT COUNT(*) FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = ?1", {layout}).asInteger() == 0)
    plant.insert("VORTA_VEN.LAYOUT_EXP",
                 {{"ID_LAYOUT_EXP", layout}, {"DESCRICAO", "LAYOUT " + std::to_string(layout)}, {"ATIVO", 1}});
  for (int p : pacotes) plant.insert("VORTA_VEN.LAYOUT_EXP_GRF", {{"ID_LAYOUT_EXP", layout}, {"ID_PACOTE_GRF", p}});
}
// The numbers staged under a key of the connection's list.
inline std::vector<double> listaClausulaIn(database::Connection& db, int chave) {
  std::vector<double> out;
  database::Query q(db, "SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = :C ORDER BY NUMERO");
  q.bindInteger("C", chave);
  for (q.open(); !q.eof(); q.next()) out.push_back(q.field(0).asFloat());
  return out;
}

class GrfFixture : public LabelFixture {
protected:
  ScopedWorkingDir cwd{plant.dir() / "cwd"};
  GrfDialogsGravados dialogos;

  // Stages the layouts of an upload (list 99) as the station does.
  void preparaLayouts(const std::vector<int>& layouts) {
    database::LimpaClausulaIn(*db, labels::kListaLayoutsGrf);
    for (int l : layouts) database::InsereClausulaIn(*db, labels::kListaLayoutsGrf, database::Value(double(l)));
  }

  // The upload log, oldest first.
  std::vector<std::vector<database::Value>> envios() {
    return plant.query("SELECT ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO, USUARIO_IMPRESSAO, ESTACAO_TRABALHO,"
                       " PORTA_IMPRESSAO, DATA_IMPRESSAO FROM VORTA_PCP.ARQUIVOS_GRF_IMPRESSAO"
                       " ORDER BY ID_ARQUIVOS_GRF_IMPRESSAO");
  }
};

} // namespace pcr1::testsupport
