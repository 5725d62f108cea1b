#pragma once

// The record of the animal being registered and of its lot. Nullable fields are Values: a null
// stays apart from an empty text and from zero, two nulls are equal, a null sorts below every
// value, and arithmetic with a null gives null.

#include "database/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pcr1::station {

using Nullable = database::Value;

// A switch holding `n` (a null switch fails every such test, for 1 and for 0 alike).
inline bool igual(const Nullable& v, int n) { return !v.isNull() && v == Nullable(n); }
inline bool igual(const Nullable& v, const char* s) { return !v.isNull() && v.asText() == s; }

struct TDestino {
  Nullable siglaDestinoAbate;
  Nullable exigenciaCronologia;
  Nullable mesMinimoCronologia;
  Nullable mesMaximoCronologia;
  Nullable motivoDesclassCronologia;
  Nullable siglaDestinoRebaixada;
};

struct TSexo {
  Nullable value; // "M", "F" or null
};

struct TIdade {
  Nullable idFaixa;
  Nullable codigoFaixa;
  Nullable meses;
  Nullable faixaInicial;
  Nullable faixaFinal;
};

struct TRaca {
  Nullable idRaca;
  Nullable descricao;
};

struct TEspecieGado {
  Nullable idEspecieGado;
  Nullable descricao;
};

struct TTipificacao {
  Nullable idTipificacao;
  Nullable descricao;
};

struct TQualidade {
  Nullable idQualidade;
  Nullable descricao;
};

struct TDia {
  Nullable idDIA;
  TSexo sexo;
  TIdade idade;
  TRaca Raca;
};

struct TGta {
  std::int32_t qtdMacho = 0;
  std::int32_t qtdFemea = 0;
  Nullable faixa1_m, faixa1_f, faixa2_m, faixa2_f, faixa3_m, faixa3_f, faixa4_m, faixa4_f, faixa5_m, faixa5_f;
  double qtdDIAGTA = 0;
};

struct TAnomaliaItem {
  std::string siglaMotivo;
  bool validar = false;
  bool desclassificado = false;
  std::string resultadoClassificacao;
  // An anomaly counts only when the lot's destination disqualifies for it and the animal shows it.
  bool conta() const { return validar && desclassificado; }
};

using TListaPreAbate = std::vector<TAnomaliaItem>;

struct TAnomalia {
  std::string formaClassificacao;
  TListaPreAbate preAbate;
  TAnomaliaItem DIA;
  TAnomaliaItem sexo;
  TAnomaliaItem idade;
  TAnomaliaItem raca;
  TAnomaliaItem cronologia;
  bool validarPreAbate = false;
  bool desclassificadoPreAbate = false;
  bool desclassificadoCanaleta = false;
  TAnomaliaItem sexoRecebimento;
};

// The fixed motive acronyms of the anomaly items.
inline constexpr const char* kMotivoDIA = "B#D.I.A.";
inline constexpr const char* kMotivoSexo = "S#D.I.A.";
inline constexpr const char* kMotivoIdade = "I#D.I.A.";
inline constexpr const char* kMotivoRaca = "R#D.I.A.";
inline constexpr const char* kMotivoSexoRecebimento = "S#RECEB";

struct TRegistroAbate {
  Nullable idRegistroAbate;
  Nullable idOrdemCompraGado;
  Nullable idLoteAbate;
  TDestino destino;
  Nullable numeroLoteAbate;
  Nullable quantidadeCbLote;
  Nullable quantidadeCbAbatidaLote;
  Nullable sequenciaLote;
  Nullable sequenciaAbate;
  Nullable numeroCracha;
  Nullable numeroBrinco;
  Nullable resultadoClassificacao;
  TSexo sexo;
  TIdade idade;
  TRaca raca;
  TEspecieGado especie;
  TDia DIA;
  TGta Gta;
  TAnomalia anomalias;
  Nullable idLinhaAbate;
  Nullable id_recebimento_gado;
  Nullable qtdeMachoRecebimento;
  Nullable qtdeFemeaRecebimento;
  Nullable tagRFID;
  TTipificacao Tipificacao;
  TQualidade Qualidade;
  std::int32_t ImprimirEtiquetaCouro = 0;
};

// The lot's traceability acronyms: what is read or typed instead of an ear tag.
// Empty until a lot loads them (a destination without entries gets padrao()).
struct TSiglaRastreabilidade {
  std::string NR;
  std::string SB_EX;
  std::string SB;
  static TSiglaRastreabilidade padrao() { return {"NR", "SB-EX", "SB"}; }
  bool contem(const std::string& texto) const { return texto == NR || texto == SB_EX || texto == SB; }
};

// Months added to a nullable count of months: null stays null.
inline Nullable somaMeses(const Nullable& a, const Nullable& b) {
  if (a.isNull() || b.isNull()) return Nullable();
  return Nullable(a.asFloat() + b.asFloat());
}
inline Nullable subtraiMeses(const Nullable& a, const Nullable& b) {
  if (a.isNull() || b.isNull()) return Nullable();
  return Nullable(a.asFloat() - b.asFloat());
}

} // namespace pcr1::station
