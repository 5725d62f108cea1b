#include "StationFixture.h"

using namespace pcr1;
using namespace pcr1::station;
using database::Value;
using testsupport::Row;

using TelaTest = testsupport::StationFixture;

// Only NAO_ALTERA_CLASSIF_PONTO_ANT = 1 shows the classification row and gives a height of 742; 0,
// null and 2 all give 664, and the client height is 29 less in every case.
TEST_F(TelaTest, ClassificationRowDecidesTheHeight) {
  struct Case {
    Value naoAltera;
    int height;
    bool row;
  } cases[] = {{Value(1), 742, true}, {Value(0), 664, false}, {Value(), 664, false}, {Value(2), 664, false}};
  for (const auto& c : cases) {
    // Both tables are emptied on each pass before company() writes this case's parameter, so
    // earlier cases leave nothing behind.
    plant.exec("DELETE FROM VORTA_PEC.PARAMETROS");
    plant.exec("DELETE FROM VORTA_FIS.EMPRESA");
    company({{"NAO_ALTERA_CLASSIF_PONTO_ANT", c.naoAltera}});
    auto& f = open();
    // The streamed text names the failing case's parameter value.
    EXPECT_EQ(f.Height, c.height) << c.naoAltera.asText();
    EXPECT_EQ(f.ClientHeight, c.height - 29);
    EXPECT_EQ(f.pnlTipificacaoQualidade.visible, c.row);
  }
}

// With ATIVA_LEITOR_2 = 0 the RFID field, button and light are hidden, and the badge panel and its
// warning are both expected at 360 + 128 wide.
TEST_F(TelaTest, WithoutTheRfidReaderItsPlaceGoesToTheBadge) {
  company();
  workstation({{"ATIVA_LEITOR_2", 0}});
  auto& f = open();
  EXPECT_FALSE(f.pnlIdentificadorRFIDContainer.visible);
  EXPECT_FALSE(f.btnLeitorRFID.visible);
  EXPECT_FALSE(f.ComLedRFID.visible);
  EXPECT_EQ(f.pnlCracha.rect.width, 360 + 128);
  EXPECT_EQ(f.pnlAvisoPontoCracha.rect.width, 360 + 128);
  // Showing again starts from the designed places: nothing widens twice.
  f.FormShow();
  EXPECT_EQ(f.pnlCracha.rect.width, 360 + 128);
}

TEST_F(TelaTest, TheRfidReaderShowsItsFieldButtonAndLight) {
  company();
  // The reader is active with type "S"; the badge panel keeps its width of 360.
  workstation({{"ATIVA_LEITOR_2", 1}, {"TIPO_LEITOR_2", "S"}});
  auto& f = open();
  EXPECT_TRUE(f.pnlIdentificadorRFIDContainer.visible);
  EXPECT_TRUE(f.btnLeitorRFID.visible && f.btnLeitorRFID.enabled);
  EXPECT_EQ(f.pnlCracha.rect.width, 360);
}

// The row shows when either parameter is on. A null vehicle parameter shows the stamp once gender
// is on, but with a null gender it leaves the whole row hidden.
TEST_F(TelaTest, GenderAndStampRow) {
  struct Case {
    Value genero, veiculo;
    bool row, generoVisivel, carimboVisivel;
  } cases[] = {{Value(0), Value(0), false, false, false}, {Value(), Value(), false, false, false},
               {Value(1), Value(0), true, true, false},   {Value(1), Value(1), true, true, true},
               {Value(1), Value(), true, true, true},     {Value(0), Value(1), true, false, true}};
  for (const auto& c : cases) {
    plant.exec("DELETE FROM VORTA_PEC.PARAMETROS");
    plant.exec("DELETE FROM VORTA_FIS.EMPRESA");
    company({{"INFORMA_GENERO_PRIMEIRO_PONTO", c.genero}, {"INFORMAR_VEICULO_PONTO1", c.veiculo}});
    auto& f = open();
    const std::string what = c.genero.asText() + "/" + c.veiculo.asText();
    EXPECT_EQ(f.pnlGeneroCarimbo.visible, c.row) << what;
    // The containers of a hidden row are not checked.
    if (!c.row) continue;
    EXPECT_EQ(f.pnlGeneroContainer.visible, c.generoVisivel) << what;
    EXPECT_EQ(f.pnlCarimboContainer.visible, c.carimboVisivel) << what;
  }
  // Stamp alone: it moves into the gender's place, under the F7 legend and the race panel.
  auto& f = *form;
  EXPECT_EQ(f.pnlAtalhoF10.rect.left, f.pnlAtalhoF7.rect.left);
  EXPECT_EQ(f.pnlCarimbo.rect.left, f.pnlRaca.rect.left);
  // The stamp panel is expected at 319 + 370 + 3 wide once it takes the gender's place.
  EXPECT_EQ(f.pnlCarimbo.rect.width, 319 + 370 + 3);
}

// Method "E" turns the badge caption to "Etiqueta", empties the F4 legend and shows the printer
// button. PONTO_LEITURA_CRACHA_RASTREAB = 1 enables the badge panel and hides its warning.
TEST_F(TelaTest, BadgeCaptionPrinterButtonAndAgeLegend) {
  company({{"METODO_IDENTIFICA_ANIMAL_ABATE", "E"}, {"PONTO_LEITURA_CRACHA_RASTREAB", 1}});
  plant.insert(
      "VORTA_PEC.IDADE",
      {{"ID_IDADE", 2}, {"CODIGO_IDADE", 2}, {"DESCRICAO", "13 a 24"}, {"MESES_INICIO", 13}, {"MESES_FIM", 24}});
  // Code 1 is inserted after code 2, so the legend's expected order follows CODIGO_IDADE and not
  // the insert order.
  plant.insert("VORTA_PEC.IDADE",
               {{"ID_IDADE", 1}, {"CODIGO_IDADE", 1}, {"DESCRICAO", "0 a 12"}, {"MESES_INICIO", 0}, {"MESES_FIM", 12}});
  auto& f = open();
  EXPECT_EQ(f.lblTituloCracha.caption, "Etiqueta");
  EXPECT_EQ(f.pnlAtalhoF4.caption, "");
  EXPECT_TRUE(f.B_Impressora.visible);
  EXPECT_EQ(f.mmLegendaIdade.lines, (std::vector<std::string>{"1 - 0 a 12", "2 - 13 a 24"}));
  EXPECT_TRUE(f.pnlCracha.enabled) << "the badge panel is enabled when this point reads it";
  EXPECT_FALSE(f.pnlAvisoPontoCracha.visible);
}

// With method "C" and the sequences panel off, the form opens on the F3 step with F3 highlighted
// and F2 silver. The fields show "?", confirm is off, and the client width is 753. Q_TestaMetodo
// is opened but finds no row.
TEST_F(TelaTest, StartScreenHighlightsTheLotStep) {
  company({{"METODO_IDENTIFICA_ANIMAL_ABATE", "C"}, {"EXIBIR_QUADRO_PONTO1", 0}});
  auto& f = open();
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F3);
  EXPECT_EQ(f.pnlAtalhoF3.color, corDestaque);
  EXPECT_EQ(f.pnlAtalhoF2.color, clSilver);
  EXPECT_EQ(f.lblTituloCracha.caption, "Crachá");
  EXPECT_EQ(f.edtBrinco.text, "?");
  EXPECT_EQ(f.lblDescricaoLote.caption, "?");
  EXPECT_FALSE(f.btnConfirma.enabled);
  EXPECT_TRUE(f.pnlAvisoPontoCracha.visible) << "the badge is read at the second point";
  EXPECT_FALSE(f.pnlSequenciaGerada.visible);
  EXPECT_EQ(f.ClientWidth, 753);
  EXPECT_TRUE(f.Q_TestaMetodo.Active);
  EXPECT_FALSE(f.Q_TestaMetodo.Found);
}

// Two of today's registrations in lot 5 carry sequences 11 and 12. The grid lists 12 first, and
// its lot column shows the lot's SEQUENCIA (3), not its id (5). Column 3 shows the destination's
// acronym, and the panel widens the client area to 1194.
TEST_F(TelaTest, GeneratedSequencesPanelListsTheDaysRegistrations) {
  company({{"EXIBIR_QUADRO_PONTO1", 1}});
  const auto hoje = database::DateTime::now().date();
  plant.insert("VORTA_PEC.DESTINO_ABATE", {{"ID_DESTINO_ABATE", 1}, {"SIGLA", "UE"}});
  plant.insert("VORTA_PEC.IDADE",
               {{"ID_IDADE", 1}, {"CODIGO_IDADE", 1}, {"DESCRICAO", "0 a 12"}, {"MESES_INICIO", 0}, {"MESES_FIM", 12}});
  plant.insert(
      "VORTA_PEC.LOTE_ABATE",
      {{"ID_LOTE_ABATE", 5}, {"ID_ORDEM_COMPRA_GADO", 1}, {"DATA", hoje}, {"SEQUENCIA", 3}, {"ID_DESTINO_ABATE", 1}});
  for (int i = 1; i <= 2; ++i)
    plant.insert("VORTA_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", i},
                                              {"DATA_ABATE", hoje},
                                              {"CODIGO_EMPRESA", 1},
                                              {"NUMERO_BRINCO", "SB"},
                                              {"ID_LOTE_ABATE", 5},
                                              {"SEQUENCIA_ABATE", 10 + i},
                                              {"SEXO", "M"},
                                              {"ID_IDADE", 1},
                                              {"RESULTADO_CLASSIFICACAO", "NR"},
                                              {"MANUAL", 0}});
  auto& f = open();
  EXPECT_TRUE(f.pnlSequenciaGerada.visible);
  EXPECT_EQ(f.ClientWidth, 1194);
  ASSERT_EQ(f.grdSequenciaGerada.rows.size(), 2u);
  EXPECT_EQ(f.grdSequenciaGerada.rows[0][0], Value(12)) << "newest first";
  EXPECT_EQ(f.grdSequenciaGerada.rows[0][1], Value(3)) << "the lot column shows the lot's schedule sequence";
  EXPECT_EQ(f.grdSequenciaGerada.rows[0][3], Value("UE"));
}

// Three of the lot's 10 head are killed and the lot, ear tag and badge are all done. Confirm turns
// on only while no RFID error is pending and the badge is read, and it turns off again once 10 of
// 10 are killed.
TEST_F(TelaTest, ConfirmStaysDisabledWhileTheRfidReadingIsRefused) {
  company({{"PONTO_LEITURA_CRACHA_RASTREAB", 1}, {"METODO_IDENTIFICA_ANIMAL_ABATE", "C"}});
  auto& f = open();
  auto& o = f.operacaoTela;
  f.RegistroAbate.quantidadeCbLote = Value(10);
  f.RegistroAbate.quantidadeCbAbatidaLote = Value(3);
  o.selecionouLoteAbate = o.leuBrinco = o.leuCracha = true;
  o.erroLeituraRFID = true;
  f.AtualizaConfirma();
  EXPECT_FALSE(f.btnConfirma.enabled);
  o.erroLeituraRFID = false;
  f.AtualizaConfirma();
  EXPECT_TRUE(f.btnConfirma.enabled);
  o.leuCracha = false;
  f.AtualizaConfirma();
  EXPECT_FALSE(f.btnConfirma.enabled) << "method C at this point needs the badge";
  o.leuCracha = true;
  f.RegistroAbate.quantidadeCbAbatidaLote = Value(10);
  f.AtualizaConfirma();
  EXPECT_FALSE(f.btnConfirma.enabled) << "a full lot cannot confirm";
}

// With the lot and ear tag done and F8 as the last shortcut, every remaining step's legend is
// highlighted and the F3 lot step goes back to silver.
TEST_F(TelaTest, AnimalReadyHighlightsTheRemainingSteps) {
  company({{"PONTO_LEITURA_CRACHA_RASTREAB", 2}});
  auto& f = open();
  auto& o = f.operacaoTela;
  f.RegistroAbate.quantidadeCbLote = Value(10);
  f.RegistroAbate.quantidadeCbAbatidaLote = Value();
  o.selecionouLoteAbate = o.leuBrinco = true;
  o.atalhoAcionado = VK_F8;
  f.AtualizaConfirma();
  for (Control* l : {&f.pnlAtalhoF12, &f.pnlAtalhoF5, &f.pnlAtalhoF6, &f.pnlAtalhoF7, &f.pnlAtalhoF9, &f.pnlAtalhoF1,
                     &f.pnlAtalhoF11})
    EXPECT_EQ(l->color, corDestaque) << l->name;
  EXPECT_EQ(f.pnlAtalhoF3.color, clSilver);
}

// Chronology is both validated and disqualified, so the age field, its panel and its font change
// colour. The channel flag paints the disqualification lookup. The sex field's font is expected in
// blue, and the host counts the message pumps.
TEST_F(TelaTest, AnomaliesPaintTheirFieldsRed) {
  company();
  auto& f = open();
  auto& a = f.RegistroAbate.anomalias;
  a.DIA.desclassificado = true; // not validated for the lot: no anomaly
  a.cronologia.validar = a.cronologia.desclassificado = true;
  a.desclassificadoCanaleta = true;
  f.AtualizaCoresAnomalias();
  EXPECT_EQ(f.edtBrinco.color, clBtnFace);
  EXPECT_EQ(f.edtIdade.color, clRed);
  EXPECT_EQ(f.edtIdade.fontColor, clWhite);
  EXPECT_EQ(f.pnlIdade.color, clRed);
  EXPECT_EQ(f.dblkDesclassificacao.color, clRed);
  EXPECT_EQ(f.edtSexo.fontColor, clBlue);
  EXPECT_GT(host.processMessages, 0) << "pending events run after the colours change";
}

// One tick of the clearing timer empties both messages and clears the RFID error flag. It also
// stops the timer, empties the RFID field and resets that field's colours.
TEST_F(TelaTest, RefusedRfidMessagesClearThemselvesOnTheTimer) {
  company();
  workstation({{"ATIVA_LEITOR_2", 1}});
  auto& f = open();
  f.operacaoTela.erroLeituraRFID = true;
  f.Mensagem("Identificador RFID já registrado", clRed);
  f.MensagemTecnica("detalhe");
  f.edtIdentificadorRFID.color = clRed;
  f.TimerLimpaMensagem.enabled = true;
  f.TimerTick("TimerLimpaMensagem");
  EXPECT_EQ(f.lblMensagem.caption, "");
  EXPECT_EQ(f.lblMensagemTecnica.caption, "");
  EXPECT_FALSE(f.operacaoTela.erroLeituraRFID);
  EXPECT_FALSE(f.TimerLimpaMensagem.enabled);
  EXPECT_EQ(f.edtIdentificadorRFID.text, "");
  EXPECT_EQ(f.edtIdentificadorRFID.color, clBtnFace);
  EXPECT_EQ(f.edtIdentificadorRFID.fontColor, clBlue);
  EXPECT_EQ(host.timers, std::vector<std::string>{"TimerLimpaMensagem"});
}

// NAO_ALTERA_CLASSIF_PONTO_ANT = 0 hides the classification row, so confirming a type records a
// null id. GravaTipificacao still takes the description of lookup key 4.
TEST_F(TelaTest, FieldCommitsFollowTheParameters) {
  company({{"NAO_ALTERA_CLASSIF_PONTO_ANT", 0}, {"INFORMA_GENERO_PRIMEIRO_PONTO", 1}, {"INFORMAR_VEICULO_PONTO1", 0}});
  plant.insert("VORTA_PEC.TIPIFICACAO_CARCACA",
               {{"ID_TIPIFICACAO_CARCACA", 4}, {"DESCRICAO", "Macho jovem"}, {"ATIVO", 1}});
  auto& f = open();
  f.AbreListaTipificacoes();
  f.DBLkTipificacao.selectedKey = Value(4);
  f.ConfirmaTipificacao();
  EXPECT_TRUE(f.RegistroAbate.Tipificacao.idTipificacao.isNull()) << "hidden row: recorded as null";
  f.GravaTipificacao();
  EXPECT_EQ(f.RegistroAbate.Tipificacao.descricao, Value("Macho jovem"));
  // The gender lookup's fields and rows are set by hand, so key 7 resolves without any query.
  f.DBLkGenero.fields = {"ID_ESPECIE_GADO", "DESCRICAO"};
  f.DBLkGenero.rows = {{Value(7), Value("BOI")}};
  f.DBLkGenero.selectedKey = Value(7);
  f.ConfirmaGenero();
  EXPECT_EQ(f.RegistroAbate.especie.idEspecieGado, Value(7));
  // The vehicle parameter is 0 and the stamp lookup has no rows, so confirming key 3 leaves the
  // reception null.
  f.dblkCarimbo.selectedKey = Value(3);
  f.ConfirmaCarimbo();
  EXPECT_TRUE(f.RegistroAbate.id_recebimento_gado.isNull());
}
