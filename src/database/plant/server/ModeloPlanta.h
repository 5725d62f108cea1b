#pragma once

// What one schema of the plant holds, read back from the embedded plant's own scripts (Ddl.h):
// the server plant is built and checked from this, so both engines keep one definition.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::plant {

struct ObjetoPlanta {
  std::string tipo;                 // "table", "view" or "index"
  std::string nome;                 // as written in the script (upper case)
  std::string tabela;               // the table an index belongs to
  std::string sql;                  // the statement that creates it, in the embedded plant's dialect
  std::vector<std::string> colunas; // of a table or view
};

struct SequenciaPlanta {
  std::string nome;
  std::int64_t ultimo = 0; // the last number handed out
  std::int64_t incremento = 1;
};

struct ModeloEsquema {
  std::string esquema;
  std::vector<ObjetoPlanta> objetos; // in creation order; the sequence table is not among them
  std::vector<SequenciaPlanta> sequencias;
};

// The table that holds a schema's sequences on the embedded plant; the server has real ones.
inline constexpr std::string_view kTabelaSequencias = "PCR1_SEQUENCES";

ModeloEsquema modeloEsquema(std::string_view esquema);

} // namespace pcr1::database::plant
