#pragma once

// The demo plant's reference lists, shared by the code that stores them and the code that
// makes slaughter days out of them, so both always agree on keys and meanings.

#include <array>
#include <string_view>

namespace pcr1::database::plant::demo {

inline constexpr std::array<int, 2> kEmpresas = {1, 2};

enum Destino : int { kUe = 1, kTraces = 2, kChina = 3, kMercadoInterno = 4 };

struct DestinoInfo {
  int id;
  const char* sigla;
  const char* descricao;
  int exigeCronologia;
  int mesMaximo;
  const char* motivoCronologia; // null: no chronology
};

inline constexpr std::array<DestinoInfo, 4> kDestinos = {{
    {kUe, "UE", "UNIAO EUROPEIA", 1, 30, "C#UE"},
    {kTraces, "LISTA TRACES", "LISTA TRACES - PAISES TERCEIROS", 1, 36, "C#TRACES"},
    {kChina, "CHINA", "REPUBLICA POPULAR DA CHINA", 1, 30, "C#CHINA"},
    {kMercadoInterno, "MERCADO INTERNO", "MERCADO INTERNO", 0, 0, nullptr},
}};

inline const DestinoInfo& destino(int id) { return kDestinos.at(static_cast<std::size_t>(id - 1)); }

// The traceability acronyms and the texts that stand for them in place of an ear tag. The SB
// text is also a motive, so an animal without ear tag can be recorded as such.
inline constexpr const char* kSiglaNR = "NR";
inline constexpr const char* kSiglaSB = "SB";
inline constexpr const char* kSiglaSBEX = "SB-EX";

enum class MotivoKind { Documento, Cronologia, Manual, PreAbate, Sigla };

// DESCLASSIFICA of the motive for UE, LISTA TRACES, CHINA and MERCADO INTERNO; -1 = no
// DESTINO_ABATE_MOTIVO row. "B#D.I.A." = 1 classifies the destination's lots by document.
struct MotivoInfo {
  const char* sigla;
  const char* descricao; // short: the station joins them into at most 100 characters
  MotivoKind kind;
  int ativo;
  std::array<int, 4> desclassifica;
};

inline constexpr std::array<MotivoInfo, 18> kMotivos = {{
    {"B#D.I.A.", "SEM D.I.A.", MotivoKind::Documento, 1, {1, 1, 0, 0}},
    {"S#D.I.A.", "SEXO DIFERE DIA", MotivoKind::Documento, 1, {1, 1, 1, 0}},
    {"I#D.I.A.", "IDADE DIFERE DIA", MotivoKind::Documento, 1, {1, 1, 1, 0}},
    {"R#D.I.A.", "RACA DIFERE DIA", MotivoKind::Documento, 1, {1, 0, 0, 0}},
    {"S#RECEB", "SEXO EXCEDE RECEB.", MotivoKind::Documento, 1, {1, 1, 1, 0}},
    {"C#UE", "CRONOLOGIA UE", MotivoKind::Cronologia, 1, {1, -1, -1, -1}},
    {"C#TRACES", "CRONOLOGIA TRACES", MotivoKind::Cronologia, 1, {-1, 1, -1, -1}},
    {"C#CHINA", "CRONOLOGIA CHINA", MotivoKind::Cronologia, 1, {-1, -1, 1, -1}},
    {"M#CONTUSAO", "CONTUSAO", MotivoKind::Manual, 1, {1, 1, 1, 0}},
    {"M#ABSCESSO", "ABSCESSO VACINAL", MotivoKind::Manual, 1, {1, 1, 1, 0}},
    {"M#CISTICERCOSE", "CISTICERCOSE", MotivoKind::Manual, 1, {1, 1, 1, 1}},
    {"M#TUBERCULOSE", "TUBERCULOSE", MotivoKind::Manual, 1, {1, 1, 1, 1}},
    {"M#FRATURA", "FRATURA", MotivoKind::Manual, 1, {0, 0, 0, 0}},
    {"M#INATIVO", "MOTIVO INATIVO", MotivoKind::Manual, 0, {1, 1, 1, 1}},
    {"P#VACINA", "CARENCIA VACINAL", MotivoKind::PreAbate, 1, {1, 1, 1, 1}},
    {"P#TRANSITO", "GTA IRREGULAR", MotivoKind::PreAbate, 1, {1, 1, 1, -1}},
    {"P#PROPRIEDADE", "PROPRIEDADE N/HAB.", MotivoKind::PreAbate, 1, {1, 1, -1, -1}},
    {"SB", "ANIMAL SEM BRINCO", MotivoKind::Sigla, 1, {1, 1, 1, 0}},
}};

// -1 when the destination has no row for the motive (or the motive is unknown or inactive).
inline int desclassifica(int destinoId, std::string_view sigla) {
  for (const auto& m : kMotivos)
    if (sigla == m.sigla) return m.ativo == 1 ? m.desclassifica.at(static_cast<std::size_t>(destinoId - 1)) : -1;
  return -1;
}

struct FaixaInfo {
  int id, codigo;
  const char* descricao;
  int inicio, fim;
};

// Codes and keys differ on purpose, so a query that mixes them up finds nothing.
inline constexpr std::array<FaixaInfo, 5> kFaixas = {{
    {101, 1, "ATE 12 MESES", 0, 12},
    {102, 2, "13 A 24 MESES", 13, 24},
    {103, 3, "25 A 36 MESES", 25, 36},
    {104, 4, "37 A 48 MESES", 37, 48},
    {105, 5, "MAIOR DE 48 MESES", 49, 999},
}};

// Index into kFaixas of the band holding the months.
inline int faixaDeMeses(int meses) {
  for (std::size_t i = 0; i < kFaixas.size(); ++i)
    if (meses >= kFaixas[i].inicio && meses <= kFaixas[i].fim) return static_cast<int>(i);
  return static_cast<int>(kFaixas.size()) - 1;
}

struct GeneroInfo {
  int id;
  const char* descricao;
  std::array<int, 3> faixas; // ID_IDADE allowed; 0 = unused; all 0 = every band
};

inline constexpr std::array<GeneroInfo, 5> kGeneros = {{
    {1, "BOI", {103, 104, 105}},
    {2, "NOVILHO", {101, 102, 103}},
    {3, "VACA", {103, 104, 105}},
    {4, "NOVILHA", {101, 102, 0}},
    {5, "TOURO", {0, 0, 0}},
}};

// Age ranges stay inside the bands their gender allows.
struct EspecieInfo {
  int id;
  const char* descricao;
  char sexo;
  int genero;
  int mesesMin, mesesMax;
};

inline constexpr std::array<EspecieInfo, 5> kEspecies = {{
    {1, "BOI", 'M', 1, 25, 38},
    {2, "NOVILHO", 'M', 2, 13, 30},
    {3, "TOURO", 'M', 5, 24, 40},
    {4, "VACA", 'F', 3, 30, 72},
    {5, "NOVILHA", 'F', 4, 12, 24},
}};

inline const EspecieInfo& especie(int id) { return kEspecies.at(static_cast<std::size_t>(id - 1)); }

inline constexpr int kLinhaPadrao = 1;

struct LinhaInfo {
  int id, padrao;
  const char* descricao;
};
inline constexpr std::array<LinhaInfo, 3> kLinhas = {{
    {kLinhaPadrao, 1, "LINHA 1 - PADRAO"},
    {2, 0, "LINHA 2 - ZEBUINOS"},
    {3, 0, "LINHA 3 - TAURINOS"},
}};

struct RacaInfo {
  int id;
  const char* descricao;
  const char* codigo; // read by the station as "R" + code
  int linha;          // 0: none, the default line applies
  int peso;           // share among the animals
};

inline constexpr std::array<RacaInfo, 8> kRacas = {{
    {1, "NELORE", "11", 2, 40},
    {2, "ANGUS", "12", 3, 10},
    {3, "BRANGUS", "13", 3, 8},
    {4, "HEREFORD", "14", 3, 5},
    {5, "CRUZAMENTO INDUSTRIAL", "15", 0, 20},
    {6, "SENEPOL", "16", 2, 4},
    {7, "TABAPUA", "17", 2, 5},
    {8, "MESTICO", "18", 0, 8},
}};

inline int linhaDaRaca(int racaId) {
  const int linha = kRacas.at(static_cast<std::size_t>(racaId - 1)).linha;
  return linha == 0 ? kLinhaPadrao : linha;
}

// Carcass typification (the last one inactive) and quality.
inline constexpr std::array<const char*, 6> kTipificacoes = {"MACHO JOVEM",  "MACHO ADULTO", "FEMEA JOVEM",
                                                             "FEMEA ADULTA", "TOURO",        "DESCONTINUADA"};
inline constexpr std::array<const char*, 5> kQualidades = {"1 - MAGRA", "2 - ESCASSA", "3 - MEDIANA", "4 - UNIFORME",
                                                           "5 - EXCESSIVA"};

inline constexpr int kLayoutIdentificacao = 1; // ZPL template
inline constexpr int kLayoutCouro = 2;         // positional

// People, places and trucks: fixed numbers whatever the plant's size.
inline constexpr int kProdutores = 120;
inline constexpr int kAssessores = 10;
inline constexpr int kPropriedadesExtras = 30;
inline constexpr int kEquipamentos = 60;
inline constexpr int kAssessorPrimeiroId = 1001;

} // namespace pcr1::database::plant::demo
