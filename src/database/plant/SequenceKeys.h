#pragma once

// The plant's sequences and the key each one hands out: whoever fills or moves a plant sets a
// sequence past the highest key already written, so the station's next number is free.

#include <array>

namespace pcr1::database::plant {

struct SequenceKey {
  const char *schema, *name, *table, *key;
};

inline constexpr std::array<SequenceKey, 4> kSequenceKeys = {{
    {"VORTA_PEC", "SQ_REGISTRO_ABATE", "REGISTRO_ABATE", "ID_REGISTRO_ABATE"},
    {"VORTA_PEC", "SQ_HISTORICO_ANOMALIA", "HISTORICO_ANOMALIA", "ID_HISTORICO_ANOMALIA"},
    {"VORTA_PCP", "SQ_ARQUIVOS_GRF_IMPRESSAO", "ARQUIVOS_GRF_IMPRESSAO", "ID_ARQUIVOS_GRF_IMPRESSAO"},
    {"VORTA_MAT", "SQ_INTEGRACAO_LOG", "INTEGRACAO_LOG", "ID"},
}};

} // namespace pcr1::database::plant
