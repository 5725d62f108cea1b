/*
 * A gtest fixture whose SetUp makes the ports folder, writes the settings, configures the plant,
 * adds company 1 and opens a connection to it. Tests use db and the layout helpers only after
 * SetUp has run. The helpers insert layout rows straight through the plant: templateLayout writes
 * one row with NOVO_LAYOUT 1, positionalLayout one row with NOVO_LAYOUT 0 plus its records and
 * fields. used reads back DATA_UTILIZACAO for a layout.
 */
#pragma once

// A test plant with layouts written per test, a scratch folder for file ports and a settings
// file whose file-port folder is that scratch folder.

#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "support/ScopedSettings.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pcr1::testsupport {

// One field of a positional record; conteudo is written to both CONTEUDO and NOME.
struct CampoTeste {
  std::string tipo, formato;
  int tamanho;
  std::string conteudo;
};

class LabelFixture : public ::testing::Test {
protected:
  TestPlant plant;
  // Relies on plant being declared above it, since members are initialised in declaration order.
  std::filesystem::path ports = plant.dir() / "ports";
  std::unique_ptr<ScopedSettings> settings;
  std::unique_ptr<database::Connection> db;

  void SetUp() override {
    std::filesystem::create_directories(ports);
    useSettings("");
    plant.setConfig();
    plant.addCompany(1);
    db = plant.connect(1);
  }

  void useSettings(const std::string& extra) {
    // Resetting first destroys the previous object before the new one is built on the same path; a
    // plain assignment would build the new one first and destroy the old one after it.
    settings.reset();
    settings = std::make_unique<ScopedSettings>(plant.dir() / "pcr1.conf",
                                                ScopedSettings::withRolePassword(plant.rolePassword()) +
                                                    "[labels]\nfile_port_folder = " + ports.string() + "\n" + extra);
  }

  std::string port(const std::string& name) const { return (ports / name).string(); }

  // Binary mode keeps bytes such as \r\n unchanged; a file that cannot be opened gives an empty
  // string.
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void templateLayout(int id, const std::string& sql, const std::string& zpl203, const std::string& zpl300 = "",
                      const std::string& zpl600 = "") {
    // The 300 and 600 dpi templates default to empty strings.
    plant.insert("VORTA_VEN.LAYOUT_EXP", {{"ID_LAYOUT_EXP", id},
                                          {"DESCRICAO", "T"},
                                          {"SQL", sql},
                                          {"ATIVO", 1},
                                          {"NOVO_LAYOUT", 1},
                                          {"LAYOUT_ETIQUETA", zpl203},
                                          {"LAYOUT_ETIQUETA_300DPI", zpl300},
                                          {"LAYOUT_ETIQUETA_600DPI", zpl600}});
  }

  // Records in order; each a list of fields.
  void positionalLayout(int id, const std::string& sql, const std::vector<std::vector<CampoTeste>>& registros) {
    plant.insert("VORTA_VEN.LAYOUT_EXP",
                 {{"ID_LAYOUT_EXP", id}, {"DESCRICAO", "P"}, {"SQL", sql}, {"ATIVO", 1}, {"NOVO_LAYOUT", 0}});
    // Records are numbered from 1 in the order given, and field order restarts at 1 in each
    // record: two records of three fields get ORDEM 1 and 2, each with fields 1 to 3.
    int ordem = 0;
    for (const auto& campos : registros) {
      const auto idRegistro = plant.nextId("VORTA_VEN.LAYOUT_EXP_REGISTRO", "ID_LAYOUT_EXP_REGISTRO");
      plant.insert("VORTA_VEN.LAYOUT_EXP_REGISTRO",
                   {{"ID_LAYOUT_EXP_REGISTRO", idRegistro}, {"ID_LAYOUT_EXP", id}, {"ORDEM", ++ordem}});
      int ordemCampo = 0;
      for (const auto& c : campos)
        plant.insert("VORTA_VEN.LAYOUT_EXP_CAMPO",
                     {{"ID_LAYOUT_EXP_CAMPO", plant.nextId("VORTA_VEN.LAYOUT_EXP_CAMPO", "ID_LAYOUT_EXP_CAMPO")},
                      {"ID_LAYOUT_EXP_REGISTRO", idRegistro},
                      {"ORDEM", ++ordemCampo},
                      {"TIPO", c.tipo},
                      {"FORMATO", c.formato},
                      {"TAMANHO", c.tamanho},
                      {"CONTEUDO", c.conteudo},
                      {"NOME", c.conteudo}});
    }
  }

  // True once DATA_UTILIZACAO has been set for the layout.
  bool used(int id) {
    return !plant.scalar("SELECT DATA_UTILIZACAO FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = ?", {id}).isNull();
  }
};

} // namespace pcr1::testsupport
