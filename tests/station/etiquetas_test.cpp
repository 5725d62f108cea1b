/*
 * Tests the station window's label printing by calling its methods and clicking its buttons
 * directly, with each printer port being a file in a folder named in the [labels] settings. SetUp
 * builds three registrations of one lot, one anomaly history on the third, and two layouts, then
 * fills the form as if sequence 3 had just been confirmed. Each test prints, then reads what each
 * port file received. label() deletes the file after reading it, so a later read of "" means
 * nothing was printed since. Dialog answers are queued before the click that opens them, and the
 * texts shown are drained afterwards.
 */
#include "station/StationFixture.h"
#include "support/ScopedSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pcr1::station {
namespace {

using database::DateTime;
using database::Value;

class EtiquetasTest : public testsupport::StationFixture {
protected:
  // Each port file lives here; the "port outside the folder" case expects a path that resolves
  // elsewhere to fail to open.
  std::filesystem::path ports = plant.dir() / "ports";
  std::unique_ptr<testsupport::ScopedSettings> settings;
  testsupport::LotIds lote;

  void SetUp() override {
    StationFixture::SetUp();
    std::filesystem::create_directories(ports);
    // Held for the fixture's lifetime so the file_port_folder setting stays in force while the
    // form prints.
    settings = std::make_unique<testsupport::ScopedSettings>(plant.dir() / "pcr1.conf",
                                                             "[labels]\nfile_port_folder = " + ports.string() + "\n");
    company({{"METODO_IDENTIFICA_ANIMAL_ABATE", "E"}});
    workstation();
    lote = plant.addLot({});
    // Turns the leather label on for every purchase order, which the leather reprint checks
    // through the lot; LeatherReprintFollowsTheLotOnTheWindow turns it off again.
    plant.exec("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET IMPRIMIR_ETIQUETA_COURO = 1");
    // Registrations 11, 12 and 13 with sequences 1 to 3; the history row below belongs to 13, the
    // one SetUp marks as just confirmed.
    for (int seq = 1; seq <= 3; ++seq) registro(seq);
    plant.insert("VORTA_PEC.HISTORICO_ANOMALIA", {{"ID_HISTORICO_ANOMALIA", 1},
                                                  {"ID_REGISTRO_ABATE", 13},
                                                  {"MOTIVO_DESCLASSIFICACAO", "B#D.I.A."},
                                                  {"PONTO_CONTROLE", "CAL"}});
    // The badge comes from the :CRACHA bind, not the column: a fresh label shows the form's
    // "0042", while a reprint of sequence 3 shows "C3".
    layout(1,
           "SELECT R.SEQUENCIA_ABATE AS SEQ, :CRACHA AS C FROM VORTA_PEC.REGISTRO_ABATE R\n"
           " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE AND R.CODIGO_EMPRESA = :EMPRESA",
           "ID <<SEQ>> <<C>>");
    layout(2,
           "SELECT R.SEQUENCIA_ABATE AS SEQ FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = "
           ":ID_REGISTRO_ABATE",
           "COURO <<SEQ>>");
    // The parameters below point both layouts at their port files and mark them active; the date
    // must match the registrations' 2024-03-15.
    auto& f = open();
    f.Parametros.idLayoutEtqIdentificaAbate = Value(1);
    f.Parametros.layout_etiqueta_ativo = Value(1);
    f.Parametros.novo_layout = Value(1);
    f.Parametros.portaImpressora = (ports / "id.txt").string();
    f.Parametros.layout_etiqueta_couro = Value(2);
    f.Parametros.layout_etiqueta_couro_ativo = Value(1);
    f.Parametros.novo_layout_etiqueta_couro = Value(1);
    f.Parametros.portaImpressoraCouro = (ports / "couro.txt").string();
    f.Parametros.imprimir_etiqueta_couro_p1 = Value(1);
    f.Parametros.defaultCompany = Value(1);
    f.edtDataAbate.text = "15/03/2024";
    // The registration just confirmed.
    f.RegistroAbate.idRegistroAbate = Value(13);
    f.RegistroAbate.sequenciaAbate = Value(3);
    f.RegistroAbate.numeroCracha = Value("0042");
    f.RegistroAbate.ImprimirEtiquetaCouro = 1;
  }

  // The id is 10 + seq, so seq 3 is id 13; the badge column is "C" followed by the sequence.
  void registro(int seq) {
    plant.insert("VORTA_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", 10 + seq},
                                              {"DATA_ABATE", DateTime::fromDate(2024, 3, 15)},
                                              {"CODIGO_EMPRESA", 1},
                                              {"NUMERO_BRINCO", "B" + std::to_string(seq)},
                                              {"CRACHA", "C" + std::to_string(seq)},
                                              {"ID_LOTE_ABATE", Value(static_cast<long long>(lote.lot))},
                                              {"SEQUENCIA_ABATE", seq},
                                              {"RESULTADO_CLASSIFICACAO", "NR"},
                                              {"MANUAL", 0}});
  }
  void layout(int id, const std::string& sql, const std::string& zpl) {
    plant.insert("VORTA_VEN.LAYOUT_EXP",
                 {{"ID_LAYOUT_EXP", id}, {"SQL", sql}, {"ATIVO", 1}, {"NOVO_LAYOUT", 1}, {"LAYOUT_ETIQUETA", zpl}});
  }
  // A missing file reads as "". Removing the file lets the next print be told apart from this one.
  std::string label(const char* file) {
    std::ifstream in(ports / file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::filesystem::remove(ports / file);
    return s.str();
  }
  long long registros() { return plant.scalar("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE").asInteger(); }
  long long historicos() { return plant.scalar("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA").asInteger(); }
  // Each dialog becomes "kind: text", and the dialogs are drained so that later calls see only new
  // ones.
  std::vector<std::string> shownTexts() {
    std::vector<std::string> out;
    for (const auto& s : dialogs.takeShown()) out.push_back(s.kind + ": " + s.text);
    return out;
  }
};

// The identification label binds the form's badge 0042, not the column's C3; printing adds no
// registration.
TEST_F(EtiquetasTest, ConfirmedRegistrationPrintsBothLabels) {
  form->EmitirEtiquetaIdentificacao();
  form->EmitirEtiquetaCouro();
  EXPECT_EQ(label("id.txt"), "ID 3 0042\r\n");
  EXPECT_EQ(label("couro.txt"), "COURO 3\r\n");
  EXPECT_EQ(registros(), 3);
}

// Every case breaks one condition of the identification label. The throw must take back
// registration 13 together with its history.
TEST_F(EtiquetasTest, FailedIdentificationLabelDeletesTheRegistrationAndItsHistory) {
  struct Case {
    const char* name;
    std::function<void(TF_PontoControleRastreabilidade1&)> setup;
    std::string notice, technical;
  };
  // "no SQL" points at layout 9, which has no row; the port case only fails at opening, so it
  // shows no notice.
  const Case cases[] = {
      {"no layout", [](auto& f) { f.Parametros.idLayoutEtqIdentificaAbate = Value(); },
       "É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
       "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!",
       "Operation aborted"},
      {"inactive", [](auto& f) { f.Parametros.layout_etiqueta_ativo = Value(0); },
       "O Layout (1) parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o Layout no "
       "cadastro de Parâmetros de Compra Gado!",
       "Operation aborted"},
      {"no SQL", [](auto& f) { f.Parametros.idLayoutEtqIdentificaAbate = Value(9); },
       "É necessário informar o SQL para o Layout 9, informado em: \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
       "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!",
       "Operation aborted"},
      {"port outside the folder", [](auto& f) { f.Parametros.portaImpressora = "/tmp/../etc/x"; }, "",
       "Problemas ao abrir conexão com a porta /tmp/../etc/x da impressora !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case deleted registration 13 and its history, so both are put back; the INSERT
    // adds the history only when row 1 is gone.
    plant.exec("DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 13");
    registro(3);
    plant.exec("INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
               "MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) SELECT 1, 13, 'B#D.I.A.', 'CAL' "
               "WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.HISTORICO_ANOMALIA WHERE ID_HISTORICO_ANOMALIA = 1)");
    auto& f = *form;
    f.Parametros.idLayoutEtqIdentificaAbate = Value(1);
    f.Parametros.layout_etiqueta_ativo = Value(1);
    f.Parametros.portaImpressora = (ports / "id.txt").string();
    // Parameters are reset to the working ones first, so only this case's change breaks the label.
    c.setup(f);
    EXPECT_ANY_THROW(f.EmitirEtiquetaIdentificacao());
    const auto shown = shownTexts();
    if (!c.notice.empty()) {
      EXPECT_EQ(shown, std::vector<std::string>{"notice: " + c.notice});
    }
    EXPECT_EQ(f.lblMensagem.caption, "Atenção! Falha na Impressão da Etiqueta! Sequência: 3");
    EXPECT_EQ(f.lblMensagem.fontColor, clRed);
    EXPECT_EQ(f.lblMensagemTecnica.caption, "Mensagem Técnica: " + c.technical);
    EXPECT_EQ(f.lblMensagemTecnica.fontColor, clRed);
    // Two remain: 11 and 12, with the failed 13 and its single history row removed.
    EXPECT_EQ(registros(), 2);
    EXPECT_EQ(historicos(), 0);
  }
}

// The queued answer chooses both labels; the reprint takes sequence 3, the highest, with badge C3,
// and afterwards clears ultimaEtiqueta.
TEST_F(EtiquetasTest, LastLabelReprintsTheHighestSequenceAndWritesNothing) {
  dialogs.queueAnswer("identificacao|couro");
  form->Click("B_UltimaEtiqueta");
  EXPECT_EQ(label("id.txt"), "ID 3 C3\r\n");
  EXPECT_EQ(label("couro.txt"), "COURO 3\r\n");
  EXPECT_FALSE(form->ultimaEtiqueta);
  // A failing reprint keeps the registration.
  form->Parametros.layout_etiqueta_ativo = Value(0);
  form->Click("B_UltimaEtiqueta");
  EXPECT_EQ(registros(), 3);
  EXPECT_EQ(historicos(), 1);
}

// No registration is dated 16/03/2024, so the layout's statement has no row to print.
TEST_F(EtiquetasTest, LastLabelOnAnEmptyDateBindsAnEmptyRegistration) {
  form->edtDataAbate.text = "16/03/2024";
  form->Parametros.imprimir_etiqueta_couro_p1 = Value(0); // no choice dialog: identification only
  form->Click("B_UltimaEtiqueta");
  EXPECT_FALSE(std::filesystem::exists(ports / "id.txt")); // the statement found no row: nothing sent
  EXPECT_TRUE(shownTexts().empty());
}

// Sequence 7 does not exist: one choice dialog, then "Etiqueta não encontrada" once for each of
// the two chosen labels; the panel is hidden, the field cleared and segundaVia reset.
TEST_F(EtiquetasTest, SecondCopyOfAMissingSequenceReportsItForBothLabels) {
  dialogs.queueAnswer("identificacao|couro");
  form->Click("SpeedButton2");
  EXPECT_TRUE(form->PanelSequenciaAbate.visible);
  EXPECT_EQ(form->focused, "edtSequenciaAbate");
  form->edtSequenciaAbate.text = "7";
  // FormKeyDown takes the key by reference, so it needs a named int.
  int enter = VK_RETURN;
  form->FormKeyDown(enter, {});
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"label choice: ", "message: Etiqueta não encontrada",
                                                    "message: Etiqueta não encontrada"}));
  EXPECT_FALSE(form->PanelSequenciaAbate.visible);
  EXPECT_EQ(form->edtSequenciaAbate.text, "");
  EXPECT_FALSE(form->segundaVia);
}

// Sequence 2 prints its column badge C2 on the identification label.
TEST_F(EtiquetasTest, SecondCopyPrintsTheTypedSequence) {
  dialogs.queueAnswer("identificacao|couro");
  form->Click("SpeedButton2");
  form->edtSequenciaAbate.text = "2";
  int enter = VK_RETURN;
  form->FormKeyDown(enter, {});
  EXPECT_EQ(label("id.txt"), "ID 2 C2\r\n");
  EXPECT_EQ(label("couro.txt"), "COURO 2\r\n");
  EXPECT_FALSE(form->PanelSequenciaAbate.visible);
}

// The leather reprint is refused in two ways. If the registration's own flag is 0, nothing is
// written. If the lot's order flag is 0, a notice names sequence 3.
TEST_F(EtiquetasTest, LeatherReprintFollowsTheLotOnTheWindow) {
  form->RegistroAbate.ImprimirEtiquetaCouro = 0;
  dialogs.queueAnswer("couro");
  form->Click("B_UltimaEtiqueta");
  EXPECT_FALSE(std::filesystem::exists(ports / "couro.txt"));
  form->RegistroAbate.ImprimirEtiquetaCouro = 1;
  plant.exec("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET IMPRIMIR_ETIQUETA_COURO = 0");
  // Drops the first click's dialogs, so only the second refusal is compared.
  dialogs.takeShown();
  dialogs.queueAnswer("couro");
  form->Click("B_UltimaEtiqueta");
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"label choice: ",
                                                    "notice: Atenção! Animal sequência 3 não pertence a um Lote com "
                                                    "Impressão de Etiqueta do Couro Ativa!"}));
}

// The printer choice changes only the form's parameters: a cancel keeps the last choice, and with
// the leather label on, one answer sets both ports.
TEST_F(EtiquetasTest, PrinterChoiceLastsWhileTheWindowIsOpen) {
  form->B_Impressora.visible = true; // shown for badge-reading stations that print labels
  form->Parametros.imprimir_etiqueta_couro_p1 = Value(0);
  form->Parametros.portaImpressora = "TSPRN";
  dialogs.queueAnswer("LPT2");
  form->Click("B_Impressora");
  EXPECT_EQ(form->Parametros.portaImpressora, "LPT2");
  dialogs.queueAnswer("cancel");
  form->Click("B_Impressora");
  EXPECT_EQ(form->Parametros.portaImpressora, "LPT2");
  form->Parametros.imprimir_etiqueta_couro_p1 = Value(1);
  // Clears the earlier dialogs so the size check sees only the two-port choice.
  dialogs.takeShown();
  dialogs.queueAnswer("COM1|LPT3");
  form->Click("B_Impressora");
  EXPECT_EQ(form->Parametros.portaImpressora, "COM1");
  EXPECT_EQ(form->Parametros.portaImpressoraCouro, "LPT3");
  const auto shown = dialogs.takeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "LPT2|"); // the leather list opens without a selection for a file port
}

} // namespace
} // namespace pcr1::station
