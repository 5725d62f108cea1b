// The station's labels: the identification and leather prints, the reprints (second copy of a
// sequence, last label of the day) and the choice of printer ports while the window is open.

#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "labels/ImprimirLayoutPosicional.h"
#include "labels/OutputChannel.h"
#include "labels/SetarDataUtilizacao.h"
#include "labels/TParametrosEtiquetaList.h"
#include "station/Ocupacao.h"
#include "station/TF_Impressora.h"
#include "station/TF_PontoControleRastreabilidade1.h"

#include <algorithm>
#include <optional>

namespace pcr1::station {

namespace {

// The registration a reprint binds.
struct LinhaReimpressao {
  // Values of one registro_abate row as read. imprimir_etiqueta_couro comes from the lot's
  // purchase order.
  database::Value id_registro_abate, CRACHA, sequencia_abate, imprimir_etiqueta_couro;
};

// Shared head of both reprint queries. The joins through the lot to its purchase order bring that
// order's leather flag next to the registration.
constexpr const char* kColunasReimpressao =
    "select rr.*, o.imprimir_etiqueta_couro\n"
    "  from vorta_pec.registro_abate rr\n"
    "  join vorta_pec.lote_abate l on rr.id_lote_abate = l.id_lote_abate\n"
    "  join vorta_pec.ordem_compra_gado o on l.id_ordem_compra_gado = o.id_ordem_compra_gado\n";

// Opens the query and takes only its first row. No row gives nullopt, which each caller treats as
// nothing found.
std::optional<LinhaReimpressao> linha(database::Query& q) {
  q.open();
  if (q.eof()) return std::nullopt;
  return LinhaReimpressao{q.field("id_registro_abate"), q.field("CRACHA"), q.field("sequencia_abate"),
                          q.field("imprimir_etiqueta_couro")};
}

// Finds the registration with the day's highest sequence for the company; the same two parameters
// serve the outer filter and the subquery. For example, with sequences 1, 2 and 5 on that date it
// returns the row of 5.
std::optional<LinhaReimpressao> Q_UltimaEtiqueta(database::Connection& c, database::DateTime data, double empresa) {
  database::Query q(c, std::string(kColunasReimpressao) +
                           " where rr.data_abate = :data_abate\n"
                           "   and rr.codigo_empresa = :codigo_empresa\n"
                           "   and rr.sequencia_abate = (select max(x.sequencia_abate)\n"
                           "                               from vorta_pec.registro_abate x\n"
                           "                              where x.data_abate = :data_abate\n"
                           "                                and x.codigo_empresa = :codigo_empresa)");
  q.bindDate("data_abate", data).bindFloat("codigo_empresa", empresa);
  return linha(q);
}

// Exact match of date, sequence and company.
std::optional<LinhaReimpressao> Q_SegundaVia(database::Connection& c, database::DateTime data, double sequencia,
                                             double empresa) {
  database::Query q(c, std::string(kColunasReimpressao) + " where rr.data_abate = :data_abate\n"
                                                          "   and rr.sequencia_abate = :sequencia_abate\n"
                                                          "   and rr.codigo_empresa = :codigo_empresa");
  q.bindDate("data_abate", data).bindFloat("sequencia_abate", sequencia).bindFloat("codigo_empresa", empresa);
  return linha(q);
}

// Text that is not a number reads as 0, so the lookup then asks for sequence 0.
double numero(const std::string& texto) {
  double v = 0;
  return database::parseNumber(texto, v) ? v : 0;
}

// The text is left open after Layout, and the caller's suffix closes it. " Etiqueta
// Identificação!" gives ...Campo "Layout Etiqueta Identificação!, and the leather suffix gives
// ...Campo "Layout" em "Imprimir Etiqueta Rastreabilidade Couro.
const std::string kCaminhoLayout = "\"Parâmetros Compra de Gado\" - Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de "
                                   "Controle\" - Campo \"Layout";

// The failure line of both prints; the failure itself passes on.
void falhaImpressao(TF_PontoControleRastreabilidade1& f, const std::string& texto) {
  // Shows the sequence of the record currently in RegistroAbate. The technical text follows in red
  // at size 9.
  f.Mensagem("Atenção! Falha na Impressão da Etiqueta! Sequência: " + f.RegistroAbate.sequenciaAbate.asText(), clRed);
  f.lblMensagemTecnica.fontColor = clRed;
  f.MensagemTecnica("Mensagem Técnica: " + texto, 9);
}

// SetText notifies campoMudou only when the text actually changes, so calling this twice notifies
// once.
void limpaSequencia(TF_PontoControleRastreabilidade1& f) {
  f.SetText(f.edtSequenciaAbate, "");
  f.PanelSequenciaAbate.visible = false;
}

// The layout's checks (notice and silent cancellation) and its data statement.
std::string sqlDoLayout(TF_PontoControleRastreabilidade1& f, const database::Value& layout,
                        const database::Value& ativo, const std::string& campoVazio, const std::string& campoSql) {
  // Each check shows its notice and throws Abort, which RunEvent ends without a further message.
  // Nothing is printed after any of them.
  if (layout.isNull() || layout.asText().empty()) {
    f.dialogs().MostraAviso("É necessário informar o layout a ser impresso no programa " + kCaminhoLayout + campoVazio,
                            15);
    throw Abort();
  }
  // NumeroLayout formats the layout only for the notices; the statement lookup below uses the
  // integer key.
  const std::string numeroLayout = labels::NumeroLayout(layout.asFloat());
  if (igual(ativo, 0)) {
    f.dialogs().MostraAviso("O Layout (" + numeroLayout +
                                ") parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o "
                                "Layout no cadastro de Parâmetros de Compra Gado!",
                            15);
    throw Abort();
  }
  // Only an active layout row is read. When there is no such row, value_or yields an empty
  // statement.
  const std::string sql = database::BuscaValor(f.connection(), "VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP",
                                               database::Value(static_cast<long long>(layout.asInteger())), "ATIVO = 1")
                              .value_or("");
  // Blank means no byte above the space code. A statement of only spaces, tabs or line breaks is
  // refused, while UTF-8 bytes, read unsigned, count as content.
  bool vazio = true;
  for (char c : sql)
    if (static_cast<unsigned char>(c) > ' ') vazio = false;
  if (vazio) {
    f.dialogs().MostraAviso("É necessário informar o SQL para o Layout " + numeroLayout +
                                ", informado em: " + kCaminhoLayout + campoSql,
                            15);
    throw Abort();
  }
  return sql;
}

// Binds the label parameters the data statement names and prints with the layout's engine.
void imprimeLayout(TF_PontoControleRastreabilidade1& f, const std::string& sql, const database::Value& layout,
                   const database::Value& novoLayout, const std::string& porta, const database::Value& id,
                   const database::Value& cracha, database::DateTime data) {
  using database::FieldType;
  using database::Value;
  // Prepared first so the parameter names it uses can be tested before binding.
  database::Query q(f.connection(), sql);
  labels::TParametrosEtiquetaList parametros;
  // Binds a value only when the statement names that parameter, and records the same name, value
  // and type for the positional engine. For example, a statement using only CRACHA gets just that
  // one.
  const auto vincula = [&](const char* nome, const Value& valor, FieldType tipo) {
    if (!q.hasParameter(nome)) return;
    q.bind(nome, valor);
    parametros.Add({nome, valor, tipo});
  };
  vincula("ID_REGISTRO_ABATE", Value(id.asFloat()), FieldType::Float);
  vincula("CRACHA", Value(cracha.asText()), FieldType::Text);
  vincula("DATA_ABATE", Value(data), FieldType::DateTime);
  vincula("EMPRESA", Value(f.Parametros.defaultCompany.asFloat()), FieldType::Float);
  // A novoLayout of 1 selects the newer engine, which receives the bound query. Any other value
  // sends the statement text and the parameter list to the positional engine.
  if (!igual(novoLayout, 1))
    labels::ImprimirLayoutPosicional(f.connection(), layout.asFloat(), sql, parametros, porta);
  else
    labels::ImprimirEtiquetaNovoLayout(f.connection(), q, porta, layout.asFloat());
}

// A registration whose identification label failed does not stay in the register, nor its history.
void excluiRegistro(database::Connection& c, const database::Value& id) {
  // Both deletes share one transaction, with history rows first. The commit runs only after both
  // statements have executed.
  database::Transaction t(c);
  database::Query historico(c, "delete from vorta_pec.historico_anomalia where id_registro_abate = :id_registro_abate");
  historico.bindFloat("id_registro_abate", id.asFloat()).execSql();
  database::Query registro(c, "delete from vorta_pec.registro_abate where id_registro_abate = :id_registro_abate");
  registro.bindFloat("id_registro_abate", id.asFloat()).execSql();
  t.commit();
}

void escolheEtiquetas(TF_PontoControleRastreabilidade1& f) {
  // Without leather printing set to 1, a reprint means the identification label only.
  f.vReimprimirEtiquetaCouro = false;
  f.vReimprimirEtiquetaIdentificacao = true;
  if (!igual(f.Parametros.imprimir_etiqueta_couro_p1, 1)) return;
  // The two check boxes as the operator leaves them replace both defaults.
  TF_PontoControleRastreabilidade1SelecionarEtiqueta dialogo;
  f.dialogs().SelecionarEtiqueta(dialogo);
  f.vReimprimirEtiquetaIdentificacao = dialogo.chkEtiquetaIdentificacao.checked;
  f.vReimprimirEtiquetaCouro = dialogo.chkEtiquetaCouro.checked;
}

} // namespace

void TF_PontoControleRastreabilidade1::EmitirEtiquetaIdentificacao() {
  const Ocupacao ocupacao(*this);
  // Taken before fim clears the flags, because the failure path decides on deletion after running
  // fim.
  const bool reimpressao = ultimaEtiqueta || segundaVia;
  // The registration this print belongs to, whatever happens to the record meanwhile.
  const database::Value registro = RegistroAbate.idRegistroAbate;
  const auto fim = [this] {
    segundaVia = false;
    ultimaEtiqueta = false;
    vReimprimirEtiquetaIdentificacao = false;
  };
  try {
    // These default to the current record; a reprint replaces them with the row found.
    database::Value id = RegistroAbate.idRegistroAbate, cracha = RegistroAbate.numeroCracha;
    const double empresa = Parametros.defaultCompany.asFloat();
    if (ultimaEtiqueta) {
      // No row binds an empty registration: the layout prints what its statement returns for it.
      const auto l = Q_UltimaEtiqueta(connection_, dataAbate(), empresa);
      id = l ? l->id_registro_abate : database::Value();
      cracha = l ? l->CRACHA : database::Value();
    }
    if (segundaVia) {
      // An unreadable sequence text looks up sequence 0.
      const auto l = Q_SegundaVia(connection_, dataAbate(), numero(edtSequenciaAbate.text), empresa);
      // Nothing is printed; the sequence panel closes and the flags are reset.
      if (!l) {
        dialogs_.MessageBox("Etiqueta não encontrada", "", MessageButtons::Ok, MessageKind::Information);
        limpaSequencia(*this);
        fim();
        return;
      }
      id = l->id_registro_abate;
      cracha = l->CRACHA;
    }
    const std::string sql = sqlDoLayout(*this, Parametros.idLayoutEtqIdentificaAbate, Parametros.layout_etiqueta_ativo,
                                        " Etiqueta Identificação!", " Etiqueta Identificação!");
    imprimeLayout(*this, sql, Parametros.idLayoutEtqIdentificaAbate, Parametros.novo_layout, Parametros.portaImpressora,
                  id, cracha, dataAbate());
    // When a leather reprint follows, the sequence field stays for EmitirEtiquetaCouro's own
    // lookup, which clears it itself.
    if (segundaVia && !vReimprimirEtiquetaCouro) limpaSequencia(*this);
  } catch (const std::exception& e) {
    if (segundaVia && !vReimprimirEtiquetaCouro) limpaSequencia(*this);
    falhaImpressao(*this, e.what());
    fim();
    // Only a first print removes its registration; a failed reprint leaves the stored row in
    // place. The print's exception is then rethrown.
    if (!reimpressao) excluiRegistro(connection_, registro);
    throw;
  }
  fim();
}

void TF_PontoControleRastreabilidade1::EmitirEtiquetaCouro() {
  const Ocupacao ocupacao(*this);
  const auto fim = [this] {
    // A second copy always ends with the sequence field emptied and its panel hidden.
    if (segundaVia) limpaSequencia(*this);
    segundaVia = false;
    ultimaEtiqueta = false;
    vReimprimirEtiquetaCouro = false;
  };
  try {
    // Returns without a notice in three cases: leather printing is 0, a reprint was asked without
    // the leather label chosen, or the current record's flag is 0.
    if (igual(Parametros.imprimir_etiqueta_couro_p1, 0) ||
        ((ultimaEtiqueta || segundaVia) && !vReimprimirEtiquetaCouro) || RegistroAbate.ImprimirEtiquetaCouro == 0) {
      fim();
      return;
    }
    database::Value id = RegistroAbate.idRegistroAbate, cracha = RegistroAbate.numeroCracha;
    const double empresa = Parametros.defaultCompany.asFloat();
    const std::string naoPertence = " não pertence a um Lote com Impressão de Etiqueta do Couro Ativa!";
    if (ultimaEtiqueta) {
      const auto l = Q_UltimaEtiqueta(connection_, dataAbate(), empresa);
      // Here a missing row stops the print with a notice, whereas the identification label prints
      // with an empty registration.
      if (!l) {
        dialogs_.MostraAviso("Atenção! Nenhum Animal localizado para esta Data de Abate " + edtDataAbate.text + "!",
                             15);
        fim();
        return;
      }
      // The reprinted row's own lot must have leather printing active.
      if (igual(l->imprimir_etiqueta_couro, 0)) {
        dialogs_.MostraAviso("Atenção! Animal sequência " + l->sequencia_abate.asText() + naoPertence, 15);
        fim();
        return;
      }
      id = l->id_registro_abate;
      cracha = l->CRACHA;
    }
    if (segundaVia) {
      const auto l = Q_SegundaVia(connection_, dataAbate(), numero(edtSequenciaAbate.text), empresa);
      if (!l) {
        dialogs_.MessageBox("Etiqueta não encontrada", "", MessageButtons::Ok, MessageKind::Information);
        limpaSequencia(*this);
        fim();
        return;
      }
      if (igual(l->imprimir_etiqueta_couro, 0)) {
        dialogs_.MostraAviso("Atenção! Animal sequência " + edtSequenciaAbate.text + naoPertence, 15);
        fim();
        return;
      }
      id = l->id_registro_abate;
      cracha = l->CRACHA;
    }
    const std::string sql = sqlDoLayout(*this, Parametros.layout_etiqueta_couro, Parametros.layout_etiqueta_couro_ativo,
                                        "\" em \"Imprimir Etiqueta Rastreabilidade Couro ",
                                        "\" em \"Imprimir Etiqueta Rastreabilidade Couro!");
    imprimeLayout(*this, sql, Parametros.layout_etiqueta_couro, Parametros.novo_layout_etiqueta_couro,
                  Parametros.portaImpressoraCouro, id, cracha, dataAbate());
  } catch (const std::exception& e) {
    // No deletion on this path: the registration stays when the leather print fails.
    falhaImpressao(*this, e.what());
    fim();
    throw;
  }
  fim();
}

// Checks, before the commit, the ports the coming prints will use. It reports the first port that
// cannot print and returns false, leaving any later ports unchecked.
bool TF_PontoControleRastreabilidade1::PrintersReady() {
  // The ports the prints after the commit will use (EmitirEtiquetaIdentificacao and
  // EmitirEtiquetaCouro decide the same way), each asked once.
  std::vector<std::string> portas;
  const auto usa = [&](const std::string& porta) {
    // Duplicates are kept once: identification and leather on the same port give one entry, asked
    // once.
    if (std::find(portas.begin(), portas.end(), porta) == portas.end()) portas.push_back(porta);
  };
  if (igual(Parametros.metodoIdentificaAnimalAbate, "E")) usa(Parametros.portaImpressora);
  if (!igual(Parametros.imprimir_etiqueta_couro_p1, 0) && RegistroAbate.ImprimirEtiquetaCouro != 0)
    usa(Parametros.portaImpressoraCouro);
  if (portas.empty()) return true;
  const auto estados = labels::PrinterStatesBeforeLabels(portas);
  // States are read in the order of portas.
  for (std::size_t i = 0; i < portas.size(); ++i) {
    if (estados[i].podeImprimir()) continue;
    falhaImpressao(*this,
                   "Não foi possível usar a porta " + portas[i] + " da impressora: " + estados[i].textoImpedimentos());
    return false;
  }
  return true;
}

void TF_PontoControleRastreabilidade1::B_SegundaViaClick() {
  // Only prepares a second copy by opening the sequence field for typing. This handler prints
  // nothing.
  escolheEtiquetas(*this);
  if ((vReimprimirEtiquetaIdentificacao || vReimprimirEtiquetaCouro) &&
      igual(Parametros.metodoIdentificaAnimalAbate, "E")) {
    // The panel is shown before the focus moves, because SetFocus throws for a field under a
    // hidden parent.
    PanelSequenciaAbate.visible = true;
    edtSequenciaAbate.fontColor = clBlue;
    SetFocus(edtSequenciaAbate.name);
  }
}

void TF_PontoControleRastreabilidade1::B_UltimaEtiquetaClick() {
  escolheEtiquetas(*this);
  // ultimaEtiqueta is set before each print because each print's fim clears it. A failing
  // identification print throws out of this handler, so the leather print is not attempted.
  if (vReimprimirEtiquetaIdentificacao && igual(Parametros.metodoIdentificaAnimalAbate, "E")) {
    ultimaEtiqueta = true;
    EmitirEtiquetaIdentificacao();
  }
  if (vReimprimirEtiquetaCouro) {
    ultimaEtiqueta = true;
    EmitirEtiquetaCouro();
  }
}

void TF_PontoControleRastreabilidade1::B_ImpressoraClick() {
  if (!igual(Parametros.imprimir_etiqueta_couro_p1, 1)) {
    TF_Impressora dialogo;
    dialogo.cbPortaImpressao.Seleciona(Parametros.portaImpressora);
    // Cancelling keeps the current port; an accepted choice is held in Parametros.
    if (dialogs_.Impressora(dialogo) == DialogResult::Ok) Parametros.portaImpressora = dialogo.cbPortaImpressao.Text();
    return;
  }
  TF_ImpressoraCouro dialogo;
  dialogo.cbPortaImpressao.Seleciona(Parametros.portaImpressora);
  dialogo.cbPortaImpressaoEtqCouro.Seleciona(Parametros.portaImpressoraCouro);
  if (dialogs_.ImpressoraCouro(dialogo) == DialogResult::Ok) {
    Parametros.portaImpressora = dialogo.cbPortaImpressao.Text();
    Parametros.portaImpressoraCouro = dialogo.cbPortaImpressaoEtqCouro.Text();
  }
}

} // namespace pcr1::station
