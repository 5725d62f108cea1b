#include "labels/TF_ImpressaoGRF7_Enviar.h"

#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "labels/OutputChannel.h"

#include <memory>
#include <stdexcept>

namespace pcr1::labels {

using database::Query;

namespace {

const char* const kQ_ArqGRF = "SELECT ARQUIVO\n"
                              "FROM VORTA_PCP.ARQUIVOS_GRF \n"
                              "WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF";

const char* const kRegistraEnvio =
    "INSERT INTO VORTA_PCP.ARQUIVOS_GRF_IMPRESSAO\n"
    "  (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo,\n"
    "   data_impressao, usuario_impressao, estacao_trabalho, porta_impressao)\n"
    "VALUES\n"
    "  (NEXTVAL('VORTA_PCP.SQ_ARQUIVOS_GRF_IMPRESSAO'), :id_arquivos_grf, :descricao_pacote, :nome_arquivo,\n"
    "   SYSDATE(), TRIM(:usuario_impressao), :estacao_trabalho, :porta_impressao)";

const char* const kFalhou = "Falhou";

// The error dialog for the port has already told the operator why the file was not sent.
class Cancelamento : public std::runtime_error {
public:
  Cancelamento() : std::runtime_error("Operation aborted") {}
};

// For graphics both "TSPRN" and "PRN" are the default printer, one print document per file.
std::unique_ptr<OutputChannel> abreCanal(const std::string& porta) {
  const bool impressoraPadrao = porta == "TSPRN" || porta == "PRN";
  // The port comes from the port file, so a plain file name stays inside the file-port folder.
  return OutputChannel::open(impressoraPadrao ? "TSPRN" : porta, Encoding::Utf8, PortOrigin::Stored);
}

} // namespace

void TF_ImpressaoGRF7_Enviar::MarcaArquivo(std::size_t linha, bool marcado) {
  if (linha >= Q_GrfItem.size()) return;
  Q_GrfItem[linha].SELECIONADO = marcado ? 1 : 0;
  linhaAtual = static_cast<int>(linha);
}

void TF_ImpressaoGRF7_Enviar::registraEnvio(const ArquivoGrf& arquivo, const std::string& estacao) {
  // Outside any transaction the insert commits on its own. The session's login is bound rather than
  // read with USER(), a reserved word on the server database.
  Query q(connection_, kRegistraEnvio);
  q.bindFloat("id_arquivos_grf", arquivo.ID_ARQUIVOS_GRF.asFloat())
      .bindText("descricao_pacote", arquivo.DESCRICAO_PACOTE)
      .bindText("nome_arquivo", arquivo.NOME_ARQUIVO)
      .bindText("usuario_impressao", connection_.session().userName)
      .bindText("estacao_trabalho", estacao)
      .bindText("porta_impressao", sPorta)
      .execSql();
}

void TF_ImpressaoGRF7_Enviar::envia(ArquivoGrf& arquivo, const std::string& estacao) {
  if (sPorta == kPortaGenerica) {
    dialogs_.Mensagem("Porta inválida! (" + sPorta + ")", GrfDialogs::Tipo::Erro);
    throw Cancelamento();
  }
  std::unique_ptr<OutputChannel> canal;
  try {
    canal = abreCanal(sPorta);
  } catch (const ChannelError&) {
    throw std::runtime_error("Acesso Negado");
  }
  Query q(connection_, kQ_ArqGRF);
  q.bindFloat("ID_ARQUIVOS_GRF", arquivo.ID_ARQUIVOS_GRF.asFloat()).open();
  const std::string conteudo = q.eof() ? std::string() : q.field(0).asText();
  canal->writeBytes(conteudo);
  canal->close();
  Memo1.push_back("SUCESSO: Arquivo " + arquivo.NOME_ARQUIVO + " OK!");
  arquivo.SELECIONADO = 0;
  arquivo.STATUS = "Enviado com sucesso!";
  registraEnvio(arquivo, estacao);
}

void TF_ImpressaoGRF7_Enviar::btnConfirmarClick() {
  Memo1.clear();
  bool algum = false;
  for (const auto& a : Q_GrfItem) algum = algum || a.SELECIONADO == 1;
  if (!algum) {
    dialogs_.Mensagem("É Necessário selecionar ao menos um arquivo!", GrfDialogs::Tipo::Aviso);
    return;
  }
  const std::string estacao = database::NomeEstacaoValidado();
  int falhas = 0;
  for (std::size_t i = 0; i < Q_GrfItem.size(); ++i) {
    ArquivoGrf& arquivo = Q_GrfItem[i];
    if (arquivo.SELECIONADO != 1) continue;
    linhaAtual = static_cast<int>(i);
    try {
      envia(arquivo, estacao);
    } catch (const std::exception& e) {
      Memo1.push_back(std::string("FALHA: ") + e.what() + ". Arquivo " + arquivo.NOME_ARQUIVO);
      arquivo.STATUS = kFalhou;
      ++falhas;
    }
  }
  linhaAtual = 0;
  if (falhas != 0)
    dialogs_.Mensagem("Procedimento de Envio concluído com falhas, verifique e tente novamente!",
                      GrfDialogs::Tipo::Aviso);
  else
    dialogs_.Mensagem("Procedimento de Envio concluído!", GrfDialogs::Tipo::Informacao);
}

} // namespace pcr1::labels
