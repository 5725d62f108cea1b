/*
 * Opens the GRF upload window from the station screen. The click handler narrows a shared IN-list
 * of layouts to the station's export layout, then builds the window over the station's connection.
 * It also passes an adapter that sends the window's messages, errors and sub-windows to the
 * station's dialogs.
 */
#include "station/TF_PontoControleRastreabilidade1.h"

#include "database/SharedHelpers.h"
#include "labels/GrfDialogs.h"
#include "labels/TF_ImpressaoGRF7.h"

namespace pcr1::station {

namespace {

// The upload windows show their messages and sub-windows through the station's dialogs.
class DialogosGrf final : public labels::GrfDialogs {
public:
  explicit DialogosGrf(StationDialogs& dialogs) : dialogs_(dialogs) {}

  void Mensagem(const std::string& texto, Tipo tipo) override {
    // Error and warning map to their own kinds; any other type is shown as information.
    const MessageKind kind = tipo == Tipo::Erro    ? MessageKind::Error
                             : tipo == Tipo::Aviso ? MessageKind::Warning
                                                   : MessageKind::Information;
    dialogs_.MessageBox(texto, "", MessageButtons::Ok, kind);
  }
  void Erro(const std::string& texto) override { dialogs_.ShowError(texto); }
  void PortaImpressao(labels::TF_PortaImpressao7& dialogo) override { dialogs_.PortaImpressao(dialogo); }
  void Enviar(labels::TF_ImpressaoGRF7_Enviar& janela) override { dialogs_.ImpressaoGRFEnviar(janela); }

private:
  StationDialogs& dialogs_;
};

} // namespace

void TF_PontoControleRastreabilidade1::B_CarregarGRFClick() {
  // Clearing the list first leaves FLayout_EXP_GRF as its only entry when the window opens.
  database::LimpaClausulaIn(connection_, labels::kListaLayoutsGrf);
  database::InsereClausulaIn(connection_, labels::kListaLayoutsGrf, database::Value(FLayout_EXP_GRF));
  DialogosGrf dialogos(dialogs_);
  labels::TF_ImpressaoGRF7 janela(connection_, dialogos);
  janela.FormShow();
  dialogs_.ImpressaoGRF(janela);
}

} // namespace pcr1::station
