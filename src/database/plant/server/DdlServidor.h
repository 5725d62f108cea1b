#pragma once

// The plant on the server database, made from the embedded plant's own scripts: the same
// tables, views, indexes and sequences in the same seven schemas, with the types the server
// knows, plus the plant's routines (schema pcr1) and the station's role.

#include <array>
#include <string>
#include <string_view>

namespace pcr1::database::plant {

// One statement of the embedded plant's dialect with the server's types: VARCHAR2(n) becomes
// VARCHAR(n), NUMBER(p[,s]) NUMERIC(p[,s]), NUMBER NUMERIC, DATE TIMESTAMP(3) (the module's
// dates keep milliseconds) and CLOB TEXT. Quoted texts and names are left as they are.
std::string tiposDoServidor(std::string_view sql);

// The whole plant, run once in one transaction on an empty database that has the orafce
// extension: schemas, objects, sequences, the routines of schema pcr1, the role VORTA_USER
// (made when the server has none yet) and its privileges. It names no secret.
std::string scriptPlantaServidor();

// The routines of schema pcr1, made after the plant's tables (they read them) and the function
// library (which makes the schema).
const char* rotinasServidor();
// The plant engine's SQL functions the server lacks or gives otherwise (schema pcr1); every
// statement replaces what is there, so it also brings an older plant up to date.
std::string bibliotecaServidor();

// The triggers that keep VORTA_PEC.PCR1_REGISTRATION_CHANGES (see gatilhosAlteracoesDdl), with
// their function: it writes the count as the plant's owner, so no login needs to write it.
const char* gatilhosAlteracoesServidor();

// The routines the station calls, with their number of arguments, for the check.
struct RotinaServidor {
  const char* nome;
  int argumentos;
};
inline constexpr std::array<RotinaServidor, 15> kRotinasServidor = {{
    {"SYSDATE", 0},
    {"GET_EMPRESA", 0},
    {"SET_EMPRESA", 1},
    {"SET_NLS_PARAMETERS", 0},
    {"CURRAIS", 1},
    {"NOME_PECUARISTA_LOTE", 1},
    {"NOME_PECUARISTA", 1},
    {"PROPRIEDADE_RURAL_LOTE", 1},
    {"PROPRIEDADE_RURAL", 1},
    {"ESPECIE_GADO", 3},
    {"RETORNA_PROXIMA_PROCEDENCIA", 3},
    {"CONCATENA_NOTA_PRODUTOR", 1},
    {"MONTHS_BETWEEN", 2},
    {"ADD_MONTHS", 2},
    {"TO_CHAR", 1},
}};

// The privileges of VORTA_USER on the plant's objects (part of scriptPlantaServidor).
std::string privilegiosServidor();

// The tables the station writes and what it does to them; every other table it only reads.
struct EscritaDaEstacao {
  const char* tabela;
  const char* privilegios;
};
inline constexpr std::array<EscritaDaEstacao, 6> kEscritasDaEstacao = {{
    {"VORTA_PEC.REGISTRO_ABATE", "INSERT, DELETE"},
    {"VORTA_PEC.HISTORICO_ANOMALIA", "INSERT, DELETE"},
    {"VORTA_PEC.CARCACA_PESAGEM_ECOTRACE", "INSERT"},
    {"VORTA_PCP.ARQUIVOS_GRF_IMPRESSAO", "INSERT"},
    {"VORTA_MAT.INTEGRACAO_LOG", "INSERT"},
    {"VORTA_VEN.LAYOUT_EXP", "UPDATE (DATA_UTILIZACAO)"},
}};

// The per-session list staging table on the server (Plant.h clausulaInDdl, translated): a
// temporary table, made after the session has taken the role VORTA_USER so the role owns it.
std::string clausulaInServidor();

} // namespace pcr1::database::plant
