// The step controller, the code dispatcher and the keyboard, driven as the operator drives them.

#include "StationFixture.h"

using namespace pcr1;
using namespace pcr1::station;
using database::DateTime;
using database::Value;

class PassosTest : public testsupport::StationFixture {
protected:
  // Ids of the lot that comBrinco creates. Tests read its ear-tag numbers and documents after
  // calling it.
  testsupport::LotIds lote;

  // Company 1 with a lot of today chosen by hand, and an ear tag of it read.
  TF_PontoControleRastreabilidade1& comBrinco(const testsupport::Row& parametros = {}) {
    company(parametros);
    testsupport::LotOptions o;
    // Dated today, with three documents. The tests below use lote.numbers[0] and lote.numbers[1].
    o.date = DateTime::now().date();
    o.documents = 3;
    lote = plant.addLot(o);
    // AgeAndReasonCodes needs two rows seeded here. Age code 7 is what I07 loads, and the CONT
    // motive with VISIB_CALHA 1 is what DMCONT finds.
    plant.insert(
        "VORTA_PEC.IDADE",
        {{"ID_IDADE", 1}, {"CODIGO_IDADE", 7}, {"DESCRICAO", "0 a 36"}, {"MESES_INICIO", 0}, {"MESES_FIM", 36}});
    plant.insert("VORTA_PEC.MOTIVO_DESCLASSIFICACAO",
                 {{"ID_MOTIVO_DESCLASSIFICACAO", 1}, {"SIGLA", "CONT"}, {"DESCRICAO", "Contusão"}, {"VISIB_CALHA", 1}});
    auto& f = open();
    // The answer is queued before F3, so the lot prompt that F3 opens takes the lot id. The packet
    // that follows feeds the first ear tag as a reader would.
    dialogs.queueAnswer(std::to_string(lote.lot));
    f.KeyDown(VK_F3, {});
    f.ComDataPacketPacket(lote.numbers[0]);
    return f;
  }
};

TEST_F(PassosTest, ALotThenAnEarTagReadyTheAnimal) {
  auto& f = comBrinco();
  EXPECT_TRUE(f.operacaoTela.leuBrinco) << f.lblMensagem.caption;
  EXPECT_EQ(f.edtBrinco.text, lote.numbers[0]);
  EXPECT_EQ(f.operacaoTela.brincoManual, 0) << "a reader packet";
  EXPECT_TRUE(f.btnConfirma.enabled);
}

// Before any ear tag is read, F6, F7 and F8 each show the notice and send the shortcut back to F2.
// F5 alone is accepted.
TEST_F(PassosTest, StepsNeedTheEarTagFirst) {
  company();
  auto& f = open();
  for (const int passo : {VK_F6, VK_F7, VK_F8}) {
    f.KeyDown(passo, {});
    EXPECT_EQ(f.lblMensagem.caption, "É necessário LER O BRINCO antes !") << passo;
    EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F2) << passo;
  }
  f.KeyDown(VK_F5, {});
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F5) << "the sex step stays";
}

// With both the field and the record's sex empty, F5 starts at F and then alternates to M.
TEST_F(PassosTest, F5AlternatesTheSexAndSexCodesSetIt) {
  auto& f = comBrinco();
  f.SetText(f.edtSexo, "");
  f.RegistroAbate.sexo.value = Value();
  f.KeyDown(VK_F5, {});
  EXPECT_EQ(f.edtSexo.text, "F");
  f.KeyDown(VK_F5, {});
  EXPECT_EQ(f.edtSexo.text, "M");
  struct Case {
    const char* codigo;
    const char* sexo;
  } cases[] = {{"S1", "M"}, {"S2", "F"}, {"S 1", "M"}, {"S9", "F"}, {"Sx", "M"}}; // the step alternates first
  for (const auto& c : cases) {
    f.ProcessaCodigoLido(c.codigo);
    // Only the first character is compared, so text after the letter does not fail a case.
    EXPECT_EQ(f.edtSexo.text.empty() ? "" : std::string(1, f.edtSexo.text[0]), std::string(c.sexo)) << c.codigo;
  }
}

// I07 puts 7 in the age field and moves to the F6 step. DM plus a known acronym checks that reason
// and paints the list red. An unknown acronym leaves the list empty.
TEST_F(PassosTest, AgeAndReasonCodes) {
  auto& f = comBrinco();
  f.ProcessaCodigoLido("I07");
  EXPECT_EQ(f.edtIdade.text, "7");
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F6);
  f.ProcessaCodigoLido("DMCONT");
  ASSERT_EQ(f.dblkDesclassificacao.items.size(), 1u);
  EXPECT_TRUE(f.dblkDesclassificacao.items[0].checked);
  EXPECT_TRUE(f.RegistroAbate.anomalias.desclassificadoCanaleta);
  EXPECT_EQ(f.dblkDesclassificacao.color, clRed);
  f.ProcessaCodigoLido("DMNAOEXISTE");
  EXPECT_TRUE(f.dblkDesclassificacao.items.empty());
  // Taking the focus away fires the list's exit handling, and that is what clears the flag.
  f.SetFocus("");
  EXPECT_FALSE(f.RegistroAbate.anomalias.desclassificadoCanaleta) << "leaving the empty list clears the flag";
}

// With no field focused and KeyPreview on, keys are buffered in vCodigoBarraUSB rather than typed.
// Enter dispatches the buffer and empties it.
TEST_F(PassosTest, AWedgeScanDispatchesOnlyWhileNoFieldHasTheFocus) {
  auto& f = comBrinco();
  f.SetFocus("");
  f.KeyPreview = true;
  f.operacaoTela.atalhoAcionado = VK_F2;
  for (const char* c : {"X", "F", "6"}) f.KeyPress(c);
  f.KeyDown(VK_RETURN, {});
  // Enter is sent both as a KeyDown and as a carriage-return KeyPress, the pair a keyboard
  // produces.
  f.KeyPress("\r");
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F6) << "the code F6 reached the dispatcher";
  EXPECT_TRUE(f.vCodigoBarraUSB.empty());
  // In the ear-tag field the same keys type into the field.
  f.KeyDown(VK_F2, {});
  ASSERT_EQ(f.focused, "edtBrinco");
  for (const char* c : {"X", "1", "2"}) f.KeyPress(c);
  EXPECT_EQ(f.edtBrinco.text, "X12");
}

TEST_F(PassosTest, ManualBarcodeAndDateBoxes) {
  auto& f = comBrinco();
  dialogs.queueAnswer("f6");
  // B with this modifier set opens a code prompt. Its answer f6 is upper-cased to F6 and
  // dispatched.
  f.KeyDown('B', {true, true, false});
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F6) << "the typed code is upper-cased and dispatched";
  f.SetFocus("");
  f.KeyPreview = true;
  dialogs.queueAnswer("01/02/2024");
  // D with the same modifiers opens a date prompt. 01/02/2024 is taken as is, while 31/02/2024,
  // which is no real date, leaves the server's date.
  f.KeyDown('D', {true, true, false});
  EXPECT_EQ(f.edtDataAbate.text, "01/02/2024");
  dialogs.queueAnswer("31/02/2024");
  f.KeyDown('D', {true, true, false});
  EXPECT_EQ(f.edtDataAbate.text, DateTime::now().toBr()) << "an invalid date falls back to the server's";
}

TEST_F(PassosTest, HiddenRowsOnlyRunThePrologue) {
  // These parameters hide both optional rows.
  auto& f = comBrinco({{"INFORMA_GENERO_PRIMEIRO_PONTO", 0}, {"INFORMAR_VEICULO_PONTO1", 0}});
  // F12 is painted first, so that each key's prologue can be seen resetting it.
  f.pnlAtalhoF12.color = corDestaque;
  // Each of these keys only resets the legends to clSilver and leaves the ear-tag panel disabled.
  for (const int passo : {VK_F9, VK_F10, VK_F1, VK_F11}) {
    f.KeyDown(passo, {});
    EXPECT_EQ(f.pnlAtalhoF12.color, clSilver) << passo << ": the prologue reset the legends";
    EXPECT_FALSE(f.pnlBrinco.enabled);
  }
}

TEST_F(PassosTest, BadgeAtTheSecondPointShowsTheNoticeAndRecordsTheSexStep) {
  auto& f = comBrinco({{"PONTO_LEITURA_CRACHA_RASTREAB", 2}, {"METODO_IDENTIFICA_ANIMAL_ABATE", "C"}});
  // Drops the dialogs shown during setup, so the count below belongs to F4 alone.
  dialogs.takeShown();
  // With the badge read at point 2, F4 shows one notice and hands over to the F5 step. That step
  // is highlighted but the sex field does not get the focus.
  f.KeyDown(VK_F4, {});
  const auto shown = dialogs.takeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "O Crachá será lido no 2º Ponto de Controle!");
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F5);
  EXPECT_EQ(f.pnlAtalhoF5.color, corDestaque);
  EXPECT_NE(f.focused, "edtSexo");
}

TEST_F(PassosTest, F12RunsTheConfirmationEvenWhileTheButtonIsDisabled) {
  company();
  auto& f = open();
  ASSERT_FALSE(f.btnConfirma.enabled);
  // The read code reaches the confirmation while the button is disabled. With no lot selected, the
  // confirmation's first check shows the lot message and moves to F3.
  f.ProcessaCodigoLido("900000");
  EXPECT_EQ(f.lblMensagem.caption, "Selecione o LOTE para poder CONFIRMAR!") << "the confirmation's own checks ran";
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F3);
}

// The code ends with the screen prepared again, which leaves the message white.
TEST_F(PassosTest, AScannedTagAlreadyRegisteredEndsWithItsMessageWhite) {
  auto& f = comBrinco();
  // An existing registration of numbers[1], on today's date and in the same lot, turns the next
  // scan of that tag into a repeat.
  plant.insert("VORTA_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", 1},
                                            {"DATA_ABATE", DateTime::now().date()},
                                            {"CODIGO_EMPRESA", 1},
                                            {"NUMERO_BRINCO", lote.numbers[1]},
                                            {"ID_LOTE_ABATE", Value(static_cast<long long>(lote.lot))},
                                            {"ID_DIA", Value(static_cast<long long>(lote.documents[1]))},
                                            {"SEQUENCIA_ABATE", 1},
                                            {"RESULTADO_CLASSIFICACAO", "NR"},
                                            {"MANUAL", 0}});
  // F2 and then the packet, as a fresh reading. The tag is refused and leuBrinco stays false.
  f.KeyDown(VK_F2, {});
  f.ComDataPacketPacket(lote.numbers[1]);
  EXPECT_FALSE(f.operacaoTela.leuBrinco);
  EXPECT_EQ(f.lblMensagem.caption, "Brinco já foi lido");
  EXPECT_EQ(f.lblMensagem.fontColor, clWhite);
}
