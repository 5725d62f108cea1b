/*
 * Puts the saved port into the dialog's text when a port file exists, and on "&OK" writes any
 * non-empty text back to that file.
 */
#include "labels/TF_PortaImpressao7.h"

#include "labels/ArquivoPorta.h"

namespace pcr1::labels {

void TF_PortaImpressao7::FormShow() {
  if (ExisteArquivoPorta()) ComboBox1.Text = LeArquivoPorta();
}

void TF_PortaImpressao7::B_OKClick() {
  if (ComboBox1.Text.empty()) {
    dialogs_.Mensagem("A porta de impressão não foi selecionada!", GrfDialogs::Tipo::Erro);
    return;
  }
  GravaArquivoPorta(ComboBox1.Text);
  Confirmado = true;
}

} // namespace pcr1::labels
