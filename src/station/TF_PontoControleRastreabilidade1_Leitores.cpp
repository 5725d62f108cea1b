// The serial readers the window opens and closes: reader 1 (barcode) and reader 2 (RFID), their
// setup by the operator, and the packets they deliver.

#include "peripherals/PortSettingsFile.h"
#include "peripherals/ReaderPort.h"
#include "station/TF_PontoControleRastreabilidade1.h"

namespace pcr1::station {

namespace {

constexpr const char* kArquivoPortas = "PORT.INI";

// What belongs to one reader besides its port.
struct Leitor {
  peripherals::PacketFramer& pacote;
  std::deque<std::string>& pendentes;
  Control& luz;
  void (TF_PontoControleRastreabilidade1::*entrega)(const std::string&);
};

Leitor leitorDe(TF_PontoControleRastreabilidade1& f, const peripherals::SerialPort& porta) {
  if (&porta == &f.ComPortRFID)
    return {f.ComDataPacketRFID, f.pacotesLeitorRFID, f.ComLedRFID,
            &TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket};
  return {f.ComDataPacket, f.pacotesLeitor, f.ComLed1, &TF_PontoControleRastreabilidade1::ComDataPacketPacket};
}

void avisoPortaIndisponivel(StationDialogs& dialogs, const std::string& porta) {
  dialogs.MessageBox("Porta de Comunicação parametrizada \"" + porta + "\" não existe ou está indisponível.",
                     ".:: Advertência ::.", MessageButtons::Ok, MessageKind::Warning);
}

// Opens the port with the settings it holds, empty, with its light on, and has the window
// system tell when it has something to read. SerialPortError when it cannot be opened.
void abrePorta(TF_PontoControleRastreabilidade1& f, peripherals::SerialPort& porta) {
  const Leitor l = leitorDe(f, porta);
  l.pacote.Limpa();
  l.pendentes.clear();
  porta.Open();
  porta.ClearBuffers();
  l.luz.color = clLime;
  f.host().WatchReadable(porta.fd(), [&f, &porta] { return f.LeituraLeitor(porta); });
}

// Closes the port without saving its settings; what it had received and not delivered goes.
void fechaPorta(TF_PontoControleRastreabilidade1& f, peripherals::SerialPort& porta, bool descartaPendentes = true) {
  const Leitor l = leitorDe(f, porta);
  if (porta.Connected()) {
    f.host().Unwatch(porta.fd());
    porta.ClearBuffers();
    porta.Close();
  }
  l.pacote.Limpa();
  if (descartaPendentes) l.pendentes.clear();
  l.luz.color = clGray;
}

bool leitor1Serial(const peripherals::TParametrizacaoPeriferico& r) { return r.TipoLeitor == "S"; }
bool leitor2Serial(const peripherals::TParametrizacaoPeriferico& r) {
  return r.TipoLeitor2 == "S" && r.AtivaLeitor2 == 1;
}

} // namespace

void TF_PontoControleRastreabilidade1::AbreLeitores() {
  const peripherals::TParametrizacaoPeriferico& r = parametroPeriferico;
  if (leitor1Serial(r)) AbrirLeitorSerial(ComPort, ComDataPacket, r);
  if (leitor2Serial(r)) AbrirLeitorRFID(ComPortRFID, ComDataPacketRFID, r);
}

void TF_PontoControleRastreabilidade1::FechaLeitores() {
  const peripherals::TParametrizacaoPeriferico& r = parametroPeriferico;
  if (leitor1Serial(r)) FecharPortaLeitor(ComPort);
  if (leitor2Serial(r)) FecharPortaLeitor(ComPortRFID);
  // A port the operator opened from the toolbar for a reader the row does not call serial is
  // not the row's to save, but it does not outlive the window either.
  fechaPorta(*this, ComPort);
  fechaPorta(*this, ComPortRFID);
}

bool TF_PontoControleRastreabilidade1::AbrirLeitorSerial(peripherals::SerialPort& porta,
                                                         peripherals::PacketFramer& pacote,
                                                         const peripherals::TParametrizacaoPeriferico& r) {
  if (porta.Connected()) FecharPortaLeitor(porta);
  if (!peripherals::PortaDisponivel(r.PortaComunicacaoLeitor)) {
    avisoPortaIndisponivel(dialogs_, r.PortaComunicacaoLeitor);
    return false;
  }
  peripherals::applyReaderFields(porta.Settings, r.PortaComunicacaoLeitor, r.BitsSegundosLeitor, r.BitsDadosLeitor,
                                 r.BitsParadaLeitor, r.ParidadeLeitor, r.ControleFluxoLeitor);
  pacote.StartString(r.StringInicioLeitor);
  pacote.StopString(r.StringFimLeitor);
  try {
    abrePorta(*this, porta);
  } catch (const std::exception&) {
    fechaPorta(*this, porta);
    return false;
  }
  return true;
}

bool TF_PontoControleRastreabilidade1::AbrirLeitorRFID(peripherals::SerialPort& porta,
                                                       peripherals::PacketFramer& pacote,
                                                       const peripherals::TParametrizacaoPeriferico& r) {
  if (porta.Connected()) FecharPortaLeitor(porta);
  peripherals::applyReaderFields(porta.Settings, r.PortaComunicacaoLeitor2, r.BitsSegundosLeitor2, r.BitsDadosLeitor2,
                                 r.BitsParadaLeitor2, r.ParidadeLeitor2, r.ControleFluxoLeitor2);
  // An empty framing string keeps the one the packet reader had.
  if (!r.StringInicioLeitor2.empty()) pacote.StartString(r.StringInicioLeitor2);
  if (!r.StringFimLeitor2.empty()) pacote.StopString(r.StringFimLeitor2);
  try {
    abrePorta(*this, porta);
  } catch (const std::exception&) {
    fechaPorta(*this, porta);
    avisoPortaIndisponivel(dialogs_, r.PortaComunicacaoLeitor2);
    return false;
  }
  return true;
}

void TF_PontoControleRastreabilidade1::FecharPortaLeitor(peripherals::SerialPort& porta) {
  if (!porta.Connected()) return;
  GravarConfiguracaoPorta(porta, "", kArquivoPortas);
  fechaPorta(*this, porta);
}

void TF_PontoControleRastreabilidade1::GravarConfiguracaoPorta(const peripherals::SerialPort& porta,
                                                               const std::string& pasta, const std::string& arquivo) {
  try {
    peripherals::writePortSection(pasta.empty() ? peripherals::PastaConfiguracaoLocal() : std::filesystem::path(pasta),
                                  arquivo, porta.Name, porta.Settings);
  } catch (const std::exception&) {
    // The file only records the last settings for the workstation's technician.
  }
}

namespace {

// The operator's setup of a reader: every failure is silent, and the light tells whether the
// port is open afterwards. The settings chosen hold until the window closes.
void configuraLeitor(TF_PontoControleRastreabilidade1& f, peripherals::SerialPort& porta) {
  try {
    fechaPorta(f, porta);
    (void)f.dialogs().PortaLeitor(porta.Settings);
    f.GravarConfiguracaoPorta(porta, "", kArquivoPortas);
    abrePorta(f, porta);
  } catch (const std::exception&) {
    fechaPorta(f, porta);
  }
}

} // namespace

void TF_PontoControleRastreabilidade1::B_PortaClick() { configuraLeitor(*this, ComPort); }

void TF_PontoControleRastreabilidade1::btnLeitorRFIDClick() { configuraLeitor(*this, ComPortRFID); }

bool TF_PontoControleRastreabilidade1::LeituraLeitor(peripherals::SerialPort& porta) {
  const Leitor l = leitorDe(*this, porta);
  if (l.pendentes.empty() && porta.Connected()) {
    std::string recebido;
    const bool ativa = porta.ReadAvailable(recebido);
    l.pacote.Feed(recebido, [&](std::string&& p) { l.pendentes.push_back(std::move(p)); });
    // A reader that went away (unplugged) is closed; what it sent before still arrives.
    if (!ativa) fechaPorta(*this, porta, false);
  }
  if (l.pendentes.empty()) return false;
  const std::string pacote = std::move(l.pendentes.front());
  l.pendentes.pop_front();
  RunEvent([&] { (this->*l.entrega)(pacote); });
  return true;
}

} // namespace pcr1::station
