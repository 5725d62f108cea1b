/*
 * Tests the GRF upload window, the printer-port dialog and the send window by building each view
 * over its logic object, then clicking, ticking and pressing keys as an operator would and
 * checking both the widgets and the logic's state. Modal windows are driven through quandoModal,
 * which polls for the named active modal widget and runs a callback inside that window's event
 * loop. Nesting calls chains one window's callback into the next. The fixture's data fixes the
 * expected ticks: three packages, two GRF files, and layout 7 using packages 1 and 3.
 */
#include "UiTestSupport.h"

#include "labels/ArquivoPorta.h"
#include "labels/GrfFixture.h"
#include "ui/EnviarGrfView.h"
#include "ui/ImpressaoGrfView.h"
#include "ui/PortaImpressaoView.h"
#include "ui/QtStationDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace pcr1::ui {
namespace {

using labels::TF_ImpressaoGRF7;
using labels::TF_ImpressaoGRF7_Enviar;
using labels::TF_PortaImpressao7;

// Acts on the modal window of that name once its loop runs (a sub-window opens over another).
void quandoModal(const QString& nome, std::function<void(QWidget*)> acao) {
  // The timer has no parent and is freed by deleteLater once the window is found; if that window
  // never becomes the active modal, it keeps polling every 5 ms.
  auto* espera = new QTimer;
  QObject::connect(espera, &QTimer::timeout, [espera, nome, acao] {
    QWidget* modal = QApplication::activeModalWidget();
    // A watcher registered for a sub-window keeps waiting while the parent window is still the
    // active modal.
    if (modal == nullptr || modal->objectName() != nome) return;
    // Stopping before acao runs keeps the action to a single run, even when acao opens a nested
    // modal loop that keeps timers firing.
    espera->stop();
    espera->deleteLater();
    acao(modal);
  });
  espera->start(5);
}

// Returns one flag per row, in row order, from the check state of column 0. Every row must have an
// item in that column.
std::vector<bool> marcas(const QTableWidget* grade) {
  std::vector<bool> out;
  for (int r = 0; r < grade->rowCount(); ++r) out.push_back(grade->item(r, 0)->checkState() == Qt::Checked);
  return out;
}

class GrfDialogsTest : public testsupport::GrfFixture {
protected:
  void SetUp() override {
    GrfFixture::SetUp();
    // Layout 7 refers to packages 1 and 3, so the upload window starts with rows 1 and 3 ticked
    // and row 2 clear.
    for (int p : {1, 2, 3}) testsupport::pacoteGrf(plant, p, "PACOTE " + std::to_string(p));
    testsupport::arquivoGrf(plant, 10, 1, "LOGO.GRF", "~DG1");
    testsupport::arquivoGrf(plant, 30, 3, "SIF.GRF", "~DG3");
    testsupport::layoutGrf(plant, 7, {1, 3});
    preparaLayouts({7});
  }
};

TEST_F(GrfDialogsTest, UploadWindowDrawsItsLogicAndHandsClicksAndTicksToIt) {
  // FormShow runs before the view is built, so the grids are drawn from the loaded packages and
  // layouts.
  TF_ImpressaoGRF7 logica(*db, dialogos);
  logica.FormShow();
  ImpressaoGrfView view(logica);
  auto* confirmar = view.findChild<QPushButton*>("btnConfirmar");
  auto* porta = view.findChild<QPushButton*>("btnPorta");
  ASSERT_NE(confirmar, nullptr);
  ASSERT_NE(porta, nullptr);
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("Impressão Etiquetas GRF"));
  EXPECT_EQ(confirmar->text(), "&Arquivos");
  EXPECT_EQ(confirmar->toolTip(), "Envia .GRF para a Impressora");
  EXPECT_EQ(porta->toolTip(), "Porta Impressora");
  // The buttons sit left to right as Arquivos, Porta, then Sair.
  EXPECT_LT(confirmar->x(), porta->x());
  EXPECT_LT(porta->x(), view.B_Sair->x());

  auto* abas = view.findChild<QTabWidget*>("PageControl1");
  ASSERT_NE(abas, nullptr);
  EXPECT_EQ(abas->currentWidget()->objectName(), "tsPacotes");
  EXPECT_EQ(abas->tabText(1), "Layouts Utilizados");
  auto* layouts = view.findChild<QTableWidget*>("grdLayouts");
  ASSERT_EQ(layouts->rowCount(), 1);
  EXPECT_EQ(layouts->item(0, 1)->text(), "LAYOUT 7");

  auto* pacotes = view.findChild<QTableWidget*>("grdPacotes");
  ASSERT_NE(pacotes, nullptr);
  EXPECT_EQ(pacotes->horizontalHeaderItem(1)->text(), QString::fromUtf8("Código Pacote"));
  EXPECT_EQ(marcas(pacotes), (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(pacotes->item(0, 2)->flags() & Qt::ItemIsEditable);

  // Inverting flips every tick: {true, false, true} becomes {false, true, false}.
  view.findChild<QPushButton*>("b_InverterSelecao")->click();
  EXPECT_EQ(marcas(pacotes), (std::vector<bool>{false, true, false}));
  // A tick set in the grid is written straight into the logic's Q_Grf row as SELECIONADO 1.
  pacotes->item(2, 0)->setCheckState(Qt::Checked);
  EXPECT_EQ(logica.Q_Grf[2].SELECIONADO, 1);

  // Esc leaves as "&Sair" does.
  ASSERT_TRUE(test::showActive(view));
  // Escape closes the window like Sair. The logic is marked Fechada, the view hides, and the list
  // read through listaClausulaIn for kListaLayoutsGrf is left empty.
  QTest::keyClick(pacotes, Qt::Key_Escape);
  EXPECT_TRUE(logica.Fechada);
  EXPECT_FALSE(view.isVisible());
  EXPECT_TRUE(testsupport::listaClausulaIn(*db, labels::kListaLayoutsGrf).empty());
}

TEST_F(GrfDialogsTest, PortDialogRefusesAnEmptyPortAndSavesATypedOne) {
  TF_PortaImpressao7 logica(dialogos);
  bool ficouAberto = false;
  // The watcher is queued before mostra blocks in the dialog's modal loop. The first OK, with an
  // empty port, leaves the dialog open and records one message. The second OK, with a typed path,
  // closes it and saves that port.
  quandoModal("F_PortaImpressao7", [&](QWidget* d) {
    auto* lista = d->findChild<QComboBox*>("ComboBox1");
    EXPECT_TRUE(lista->isEditable());
    EXPECT_EQ(lista->count(), 10);
    lista->setCurrentText("");
    d->findChild<QPushButton*>("B_OK")->click();
    ficouAberto = d->isVisible();
    lista->setCurrentText("//srv/zebra");
    d->findChild<QPushButton*>("B_OK")->click();
  });
  PortaImpressaoView::mostra(logica, nullptr);
  EXPECT_TRUE(ficouAberto);
  EXPECT_EQ(dialogos.textos(), std::vector<std::string>{"A porta de impressão não foi selecionada!"});
  EXPECT_TRUE(logica.Confirmado);
  EXPECT_EQ(labels::LeArquivoPorta(), "//srv/zebra");
}

TEST_F(GrfDialogsTest, SendWindowShowsTheLogAndTheStatuses) {
  // Both items start ticked. The logic works on itens itself, so unticking grid row 1 shows up in
  // itens[1].
  std::vector<labels::ArquivoGrf> itens = {{1, database::Value(10), "LOGO.GRF", std::string(254, ' '), "PACOTE 1"},
                                           {1, database::Value(30), "SIF.GRF", std::string(254, ' '), "PACOTE 3"}};
  TF_ImpressaoGRF7_Enviar logica(*db, dialogos, itens);
  // sPorta names a file under the fixture's ports folder. After sending it holds only LOGO.GRF's
  // content, since SIF.GRF was unticked.
  logica.sPorta = "grf.prn";
  EnviarGrfView view(logica);
  auto* grade = view.findChild<QTableWidget*>("grdArquivos");
  ASSERT_NE(grade, nullptr);
  EXPECT_EQ(grade->horizontalHeaderItem(1)->text(), "Arquivo GRF");
  EXPECT_EQ(grade->item(0, 4)->text(), "");
  grade->item(1, 0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(itens[1].SELECIONADO, 0);

  view.findChild<QPushButton*>("btnConfirmar")->click();
  // Only the ticked file is sent. The log gets one success line, status column 4 fills in, and
  // every tick clears afterwards.
  EXPECT_EQ(view.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), "SUCESSO: Arquivo LOGO.GRF OK!");
  EXPECT_EQ(grade->item(0, 4)->text(), QString::fromUtf8("Enviado com sucesso!"));
  EXPECT_EQ(marcas(grade), (std::vector<bool>{false, false}));
  EXPECT_EQ(read(ports / "grf.prn"), "~DG1");
}

// The station's dialogs forward the windows' sub-windows, as the station does.
struct Encaminha : labels::GrfDialogs {
  // Messages and errors are only recorded, while port and send requests go to the real Qt dialogs
  // so they open as sub-windows.
  QtStationDialogs& qt;
  explicit Encaminha(QtStationDialogs& d) : qt(d) {}
  void Mensagem(const std::string& texto, Tipo) override { mensagens.push_back(texto); }
  void Erro(const std::string& texto) override { mensagens.push_back(texto); }
  void PortaImpressao(TF_PortaImpressao7& d) override { qt.PortaImpressao(d); }
  void Enviar(TF_ImpressaoGRF7_Enviar& j) override { qt.ImpressaoGRFEnviar(j); }
  std::vector<std::string> mensagens;
};

// ImpressaoGRF opens the upload window modally. Its callback registers the port-dialog watcher and
// clicks btnPorta. The port dialog's callback picks LPT3, confirms, and registers a watcher that
// presses Sair once the upload window is active again.
TEST_F(GrfDialogsTest, SubWindowsOpenOverTheUploadWindow) {
  QtStationDialogs qt;
  Encaminha encaminha(qt);
  TF_ImpressaoGRF7 logica(*db, encaminha);
  logica.FormShow();
  QWidget* paiDaPorta = nullptr;
  int telasDesenhadas = 0;
  // The counter is expected to reach 2 here: one for the upload window and one for the port
  // dialog.
  qt.afterDialog = [&] { ++telasDesenhadas; };
  quandoModal("F_ImpressaoGRF7", [&](QWidget* janela) {
    // Registered inside the first callback, so it only starts polling once the upload window is
    // up.
    quandoModal("F_PortaImpressao7", [&](QWidget* d) {
      paiDaPorta = d->parentWidget();
      d->findChild<QComboBox*>("ComboBox1")->setCurrentText("LPT3");
      d->findChild<QPushButton*>("B_OK")->click();
      quandoModal("F_ImpressaoGRF7", [](QWidget* j) { j->findChild<QToolButton*>("B_Sair")->click(); });
    });
    janela->findChild<QPushButton*>("btnPorta")->click();
  });
  qt.ImpressaoGRF(logica);
  EXPECT_NE(paiDaPorta, nullptr);
  // The port dialog's parent is the upload window, so it opens over it.
  EXPECT_EQ(paiDaPorta != nullptr ? paiDaPorta->objectName() : QString(), "F_ImpressaoGRF7");
  EXPECT_EQ(labels::LeArquivoPorta(), "LPT3");
  EXPECT_TRUE(logica.Fechada);
  EXPECT_EQ(telasDesenhadas, 2);
}

} // namespace
} // namespace pcr1::ui
