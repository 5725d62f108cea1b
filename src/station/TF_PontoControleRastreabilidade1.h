#pragma once

// The station window "Ponto de Controle da Rastreabilidade #1" as plain C++: the state of every
// control, the screen state and the handlers and operations under their own names. The Qt view
// and the headless driver draw the state and report events; every rule lives here.
//
// Every member is public: the rules of the station are split over several source files by
// subject, and the views and tests read the state directly.

#include "database/Connection.h"
#include "peripherals/PacketFramer.h"
#include "peripherals/SerialPort.h"
#include "peripherals/TParametrizacaoPeriferico.h"
#include "station/Abort.h"
#include "station/Controls.h"
#include "station/Keys.h"
#include "station/Parametros.h"
#include "station/RegistroAbate.h"
#include "station/StationDialogs.h"
#include "station/StationHost.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pcr1::station {

// The current step and the gates of the flow.
struct TOperacao {
  std::int32_t atalhoAcionado = 0; // 112..123 = F1..F12; 0 start; 1 next animal; -1 none
  bool selecionouLoteAbate = false;
  std::int32_t brincoManual = 0;
  bool leuBrinco = false;
  bool leuCracha = false;
  bool erroLeituraRFID = false;
};

// Step codes besides the function keys.
inline constexpr int kPassoInicio = 0;
inline constexpr int kPassoProximoAnimal = 1;
inline constexpr int kPassoNenhum = -1;

class TF_PontoControleRastreabilidade1 {
public:
  TF_PontoControleRastreabilidade1(database::Connection& connection, StationDialogs& dialogs, StationHost& host);
  TF_PontoControleRastreabilidade1(const TF_PontoControleRastreabilidade1&) = delete;
  TF_PontoControleRastreabilidade1& operator=(const TF_PontoControleRastreabilidade1&) = delete;

  // ---- The window ----
  std::string Caption = "Ponto de Controle da Rastreabilidade #1";
  int ClientWidth = 1194;
  int ClientHeight = 713;
  int Height = 742; // outer height, as the layout rules state it
  bool Visible = false;
  bool KeyPreview = true;
  std::string focused; // name of the control with the focus; empty: the window

  // ---- Toolbar ----
  Control Panel_ToolBar, ToolBar1, Template_Separator1, Panel_Separator_1, ToolButton1;
  Control B_Sair, btnLeitorRFID, SpeedButton1, SpeedButton2, B_UltimaEtiqueta, B_Impressora, B_CarregarGRF;
  Control ComLed1, ComLedRFID;

  // ---- Station panel ----
  Control pnlEstacao;
  Control pnlAtalhoF1, pnlAtalhoF2, pnlAtalhoF3, pnlAtalhoF4, pnlAtalhoF5, pnlAtalhoF6, pnlAtalhoF7, pnlAtalhoF8,
      pnlAtalhoF9, pnlAtalhoF10, pnlAtalhoF11, pnlAtalhoF12;
  // Row 1: lot and date.
  Control pnlLote, lblTituloSeqLote, lblDescricaoLote, lblTituloQuantidade, lblDescricaoQtd, lblTituloHabilitacao,
      lblDescricaoDestino, lblTituloDataAbate;
  Edit edtDataAbate;
  // Row 2: ear tag and Confirm.
  Control pnlBrinco, lblTituloBrinco, pnlAguardandoBrinco, btnConfirma;
  Edit edtBrinco;
  // Row 3: messages.
  Control lblMensagem, lblMensagemTecnica, pnlEtiquetaCouro;
  // Row 4: badge and RFID.
  Control pnlCracha, lblTituloCracha, pnlAvisoPontoCracha, pnlIdentificadorRFIDContainer, lblTituloIdentificadorRFID,
      pnlIdentificadorRFID;
  Edit edtCracha, edtIdentificadorRFID;
  // Row 5: sex, age, sequence.
  Control pnlSexo, lblTituloSexo, lblTituloIdadeMeses, lblDescricaoIdadeMeses, pnlIdade, lblTituloIdade,
      lblTituloSeqAbate, lblDescricaoSeqAbate, PanelSequenciaAbate;
  Edit edtSexo, edtIdade, edtSequenciaAbate;
  Memo mmLegendaSexo, mmLegendaIdade;
  // Rows 6 to 9: lists.
  Control pnlRaca, lblTituloRaca;
  LookupList dblkRaca;
  Control pnlDesclassificacao, lblTituloDesclassificacao;
  CheckList dblkDesclassificacao;
  Control pnlGeneroCarimbo, pnlGeneroContainer, pnlGenero, lblTituloGenero, pnlCarimboContainer, pnlCarimbo,
      lblTituloCarimbo;
  LookupList DBLkGenero, dblkCarimbo;
  Control pnlTipificacaoQualidade, pnlTipificacao, lblTituloTipificacao, pnlQualidade, lblTituloQualidade;
  LookupList DBLkTipificacao, DBLkQualidade;
  // The "Sequências Geradas" panel.
  Control pnlSequenciaGerada;
  Grid grdSequenciaGerada;

  Timer TimerLimpaMensagem{"TimerLimpaMensagem", 2000, false};

  // ---- State ----
  TOperacao operacaoTela;
  TParametros Parametros;
  TSiglaRastreabilidade SiglaRastreabilidade;
  TRegistroAbate RegistroAbate;
  peripherals::TParametrizacaoPeriferico parametroPeriferico;
  std::string pesquisaRaca, pesquisaGenero, pesquisaMotivo, pesquisaCarimbo, pesquisaTipificacao, pesquisaQualidade;
  bool segundaVia = false;
  bool ultimaEtiqueta = false;
  bool vImprimiuEtiqueta = false;
  bool vReimprimirEtiquetaCouro = false;
  bool vReimprimirEtiquetaIdentificacao = false;
  std::string vDIAOld;
  int vAlturaForm = 0;
  std::string vCodigoBarraUSB;
  double LoteCorrelacionamentoEcoTrace = 0;
  double FLayout_EXP_GRF = 0;
  // The traceability service probe: open when the "ECOTRACE" service row was found.
  struct {
    bool Active = false;
    bool Found = false;
    database::Value id_integracao_api;
  } Q_TestaMetodo;
  // The reason list behind the manual disqualification (acronym, first 20 characters of the description).
  std::vector<std::pair<std::string, std::string>> listaMotivos;
  // The previous animal was registered under one of the lot's acronyms.
  bool anteriorTinhaSigla() const { return SiglaRastreabilidade.contem(vDIAOld); }

  // ---- Every control, for the views (in creation order: parents before children) ----
  std::vector<Control*> controls();
  Control* control(const std::string& name);

  // ---- Events the views deliver ----
  void FormCreate();
  void FormShow();
  void FormClose();
  void TimerLimpaMensagemTimer();
  // A key pressed: the window's handlers while key preview is on, else the focused field's.
  void KeyDown(int key, ShiftState shift);
  // A character typed (UTF-8, or "\r" for Enter, "\b" for Backspace).
  void KeyPress(const std::string& ch);
  void Click(const std::string& name);
  // The user moved the focus (mouse or Tab).
  void UserFocus(const std::string& name);
  // The user chose a row of a list's drop-down (then the list closes up).
  void SelectRow(const std::string& list, const database::Value& key);
  // The user ticked or cleared an item of the reason list.
  void CheckItem(const std::string& list, const std::string& item, bool checked);
  void TimerTick(const std::string& timer);
  // The window's own key handlers (key preview); a key set to 0 / emptied is swallowed.
  void FormKeyDown(int& key, ShiftState shift);
  void FormKeyPress(std::string& key);
  // Moves the focus to the next control in tab order, as Tab does.
  void FocaProximo();
  // Runs one event; a failure ends it and shows the framework's error box.
  void RunEvent(const std::function<void()>& event);

  // ---- Screen helpers and field commits ----
  void PreparaTela();
  void FechaListas();
  void AjustaLayout();
  void AtualizaCoresAnomalias();
  void DestacaAtalhos();
  void AtualizaConfirma();
  void GravaRaca();
  void GravaTipificacao();
  void GravaQualidade();
  void ConfirmaTipificacao();
  void ConfirmaQualidade();
  void ConfirmaGenero();
  void ConfirmaCarimbo();
  void MarcaDesclassificacaoManual();
  void DesmarcaMotivos();
  void CarregaCarimbos(const database::Value& idLoteAbate);
  // The lists behind the fields.
  void AbreListaRacas();
  void AbreListaMotivos();
  void AbreListaTipificacoes();
  void AbreListaQualidades();
  void CarregaLegendaIdade();

  // ---- The animal and the flow ----
  void LimpaAnimal();
  void LimpaIdentificadorRFID();
  // "Clear the animal on screen" of the steps (skipped after an animal with an acronym).
  void LimpaAnimalNaTela();
  void ExecutaPasso();
  void ProcessaCodigoLido(const std::string& codigo);
  void ProcessaLeituraRFID(const std::string& leitura);
  // A packet of reader 1 (barcode) and of reader 2 (RFID).
  void ComDataPacketPacket(const std::string& pacote);
  void ComDataPacketRFIDPacket(const std::string& pacote);
  void btnConfirmaClick();
  // The sequence of the animal on the screen once its registration was committed; null until
  // then and again when the next animal starts. A second confirmation of an animal with a
  // document is refused; one with an acronym is registered again.
  Nullable sequenciaConfirmada;
  // DESCLASSIFICA of a motive for the lot's destination; nothing when the destination has no row.
  std::optional<Nullable> Q_MotivoDesclassifica(const std::string& siglaMotivo);
  // While a confirmation or a print runs, events wait here and run, in order, once it ends: a
  // reader packet or a key handled inside the confirmation could start another one.
  bool ocupado() const { return ocupado_ > 0; }
  std::size_t eventosPendentes() const { return pendentes_.size(); }

  // ---- Labels ----
  void EmitirEtiquetaIdentificacao();
  void EmitirEtiquetaCouro();
  void B_SegundaViaClick();
  void B_UltimaEtiquetaClick();
  void B_ImpressoraClick();
  // The printers the confirmation of the animal on the screen will print on, asked before
  // anything is written or reported. False, with the print failure's lines on the screen, when
  // one reports a condition that stops labels; a printer that does not answer passes.
  bool PrintersReady();

  // ---- Printer graphics ----
  // Opens the GRF upload window with the identification layout's packages ticked.
  void B_CarregarGRFClick();

  // ---- Lots and sequences ----
  void SelecionaLoteManual();
  void SelecionaLoteEscala();
  void RecarregaLote();
  void CalculaSequenciaAbate();
  void AjustaQuadroSequencias();
  // Reads the day's registrations into the grid again.
  void AtualizaSequenciasGeradas();
  // After a confirmation: reads again only the newest rows of the grid and what was registered
  // after them (this station's and any other's), so the refresh costs the same at the day's
  // first animal and at its ten-thousandth. A registration taken back after a failed label is
  // always among the newest and leaves the grid too. Reads the whole day when the grid holds
  // another day or company, or nothing.
  void AcrescentaSequenciasGeradas();

  // ---- Classification and disqualification rules ----
  void CarregaSiglasRastreabilidade(const database::Value& idLoteAbate);
  void CarregaQuantidadesGta();
  void CarregaValidacoesDestino();
  bool ExcedeQuantidadeGta(const std::string& tipo);
  // `alterna`: whether, outside mode 2, the sex flag flips (the operator's activations); the
  // check that ends every ear-tag reading passes false.
  void AvaliaSexo(bool alterna = true);
  void CarregaFaixaIdade();
  void AvaliaIdade();
  void AvaliaRaca();
  void CarregaLinhaAbate();
  void CarregaGenerosDaIdade(const database::Value& idIdade);
  void AtualizaListaGeneros();
  // The gender/age compatibility check run when the gender list is left.
  void ValidaIdadeGenero();
  bool ExisteClassificacaoPesagem(std::int64_t empresa, std::int64_t genero);
  bool SexoConfereComGenero(std::int64_t genero, const std::string& sexo);
  bool ExisteCodigoIdade(const std::string& codigo);

  // ---- Identification ----
  void ValidaNumeroDigitado();
  // The text to use as ear tag or badge; throws Abort after the ambiguous-code notice.
  std::string NormalizaBrinco(const std::string& entrada);
  void ProcessaBrinco(const std::string& brinco);
  void ProcessaCracha(const std::string& cracha);
  static std::string NormalizaIdentificadorRFID(const std::string& leitura);
  bool VerificaIdentificadorRFID();

  // ---- Focus, messages and text, as the rules use them ----
  // Moves the focus at once: the old control's exit handler, then the new one's enter handler.
  void SetFocus(const std::string& name);
  // Sets a field's text as the station does; the field's change handler runs.
  void SetText(Edit& edit, const std::string& text);
  void Mensagem(const std::string& texto, Color cor = clWhite);
  void MensagemTecnica(const std::string& texto, int tamanhoFonte = 0);
  void LimpaMensagens();
  // Lets queued events run (keys, packets, ticks).
  void ProcessMessages() { host_.ProcessMessages(); }

  database::Connection& connection() { return connection_; }
  StationDialogs& dialogs() { return dialogs_; }
  StationHost& host() { return host_; }

  // ---- Probes and readers the window opens and closes ----
  void AbreTestaMetodo();
  void AbreLeitores();
  void FechaLeitores();
  // The printer-graphics probe; false when it fails (the upload button is then hidden).
  bool AbreSondaGrf();

  // ---- Readers ----
  // Reader 1 (barcode) and reader 2 (RFID): each port with its packet reader.
  peripherals::SerialPort ComPort{"ComPort"};
  peripherals::SerialPort ComPortRFID{"ComPortRFID"};
  peripherals::PacketFramer ComDataPacket, ComDataPacketRFID;
  bool AbrirLeitorSerial(peripherals::SerialPort& porta, peripherals::PacketFramer& pacote,
                         const peripherals::TParametrizacaoPeriferico& registro);
  bool AbrirLeitorRFID(peripherals::SerialPort& porta, peripherals::PacketFramer& pacote,
                       const peripherals::TParametrizacaoPeriferico& registro);
  void FecharPortaLeitor(peripherals::SerialPort& porta);
  // Failures are ignored; an empty folder is PastaConfiguracaoLocal.
  void GravarConfiguracaoPorta(const peripherals::SerialPort& porta, const std::string& pasta,
                               const std::string& arquivo);
  // The toolbar buttons "Leitor CodBar" (SpeedButton1) and "Leitor RFID".
  void B_PortaClick();
  void btnLeitorRFIDClick();
  // The window system says a reader's port has something: reads it and delivers at most one
  // packet, as its own event; true when one was delivered (see StationHost::WatchReadable).
  bool LeituraLeitor(peripherals::SerialPort& porta);
  // Packets read and not yet delivered, per reader.
  std::deque<std::string> pacotesLeitor, pacotesLeitorRFID;

private:
  void criaControles();
  bool podeFocar(const std::string& name);
  // The control and every panel around it are enabled.
  bool habilitado(const std::string& name);
  std::vector<std::string> ordemTabulacao() const;
  // Per-control handlers, dispatched by the control's name.
  void campoEntrou(const std::string& name);
  void campoSaiu(const std::string& name);
  void campoMudou(const std::string& name);
  void campoKeyDown(const std::string& name, int& key, ShiftState shift);
  void campoKeyPress(const std::string& name, std::string& key);
  void listaFechou(const std::string& name);
  void clicou(const std::string& name);
  std::string* textoPesquisa(const std::string& name);
  void pesquisaIncremental(const std::string& name, int key);
  void passoDoCampo(int key);
  // Step helpers.
  bool visivel(const std::string& name);
  bool naoLido();
  void habilita(Control& painel, Control& campo);
  void executa(int passo);
  void proximoPassoAposBrinco();
  void finalizaCodigo();
  void MostraRotulosLote();
  // The station's slaughter date (the date field).
  database::DateTime dataAbate() const;
  // Copies a lot row into the record (the lot id too, unless reloading).
  template <typename Linha> void copiaLote(const Linha& campo, bool comIdLote);
  void aplicaAltura();
  std::vector<Control*> legendas();
  std::vector<std::pair<Control*, Control*>> camposComPainel();
  void setTimer(bool enabled);
  void enterHandler(const std::string& name);
  void exitHandler(const std::string& name);
  bool fieldKeyDown(int& key, ShiftState shift);
  void fieldKeyPress(std::string& ch);
  void typeInto(Edit& edit, const std::string& ch);
  void pintaCampo(Control& painel, Control& campo, bool anomalia);

  // Steps 4 to 18 of the confirmation: the transaction, the labels and the next animal.
  void registra();
  // Whether the registration in the record is still in the register (after a failed label).
  bool aindaRegistrado();
  // Queues `evento` when the station is busy; true when it was queued.
  bool adia(std::function<void()> evento);
  void executaPendentes();
  friend class Ocupacao;

  database::Connection& connection_;
  StationDialogs& dialogs_;
  StationHost& host_;
  int ocupado_ = 0;
  int profundidadeEvento_ = 0;
  std::deque<std::function<void()>> pendentes_;
  std::vector<Control*> controls_;
  std::map<std::string, Rect> desenho_; // the designed places, restored at every layout
  // What the generated-sequences grid holds: the company and date it was read for, and the
  // registration id of each row, newest first.
  struct SequenciasListadas {
    double empresa = 0;
    std::optional<database::DateTime> data;
    std::deque<database::Value> ids;
    // The day's change count of the registrations when the rows were read (none: not kept).
    std::optional<long long> alteracoes;
  };
  std::optional<SequenciasListadas> sequenciasListadas_;
  bool semContadorAlteracoes_ = false;
  void leSequenciasGeradas(bool acrescenta);
  std::optional<long long> alteracoesDoDia(double empresa, const std::optional<database::DateTime>& data);
};

} // namespace pcr1::station
