/*
 * Builds a form of six combo boxes for a reader's serial settings, each seeded from the
 * PortSettings passed in, and reads them back into a copy of those settings. Enum-valued choices
 * keep the enum's int as item data, which seleciona and escolhido convert in both directions. The
 * starting settings are kept, so settings() leaves fields the form does not show as they were and
 * keeps the old port and speed when the typed text is blank or not a number. mostra writes the
 * result back only when the dialog is accepted.
 */
#include "ui/PortaLeitorDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pcr1::ui {

using peripherals::FlowControl;
using peripherals::Parity;
using peripherals::StopBits;

namespace {

QComboBox* combo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

// findData gives -1 when the value is not among the items; max with 0 then selects the first item
// instead of leaving none selected.
template <typename E> void seleciona(QComboBox* c, E valor) {
  c->setCurrentIndex(std::max(0, c->findData(static_cast<int>(valor))));
}

// With no current item currentData is an invalid QVariant and toInt gives 0.
template <typename E> E escolhido(const QComboBox* c) { return static_cast<E>(c->currentData().toInt()); }

// A built-in port is listed only when a UART answers behind it (its type is not "unknown"):
// the kernel makes more of them than a machine has.
bool temUart(const QString& nome) {
  // A port with no type file is not listed; the file's text read as a number, with unreadable text
  // giving 0, decides the rest.
  QFile tipo(QStringLiteral("/sys/class/tty/%1/type").arg(nome));
  if (!tipo.open(QIODevice::ReadOnly)) return false;
  return tipo.readAll().trimmed().toInt() != 0;
}

} // namespace

QStringList PortaLeitorDialog::dispositivos() {
  QStringList out;
  const QDir porId(QStringLiteral("/dev/serial/by-id"));
  // QDir::System is needed because device nodes and links to them are not plain files. A missing
  // directory lists nothing, and each group comes out sorted by name. A device can appear twice,
  // as its by-id link and as its /dev name.
  for (const QString& n : porId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
    out << porId.filePath(n);
  const QDir dev(QStringLiteral("/dev"));
  for (const QString& n :
       dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System, QDir::Name))
    out << dev.filePath(n);
  for (const QString& n : dev.entryList({QStringLiteral("ttyS*")}, QDir::System, QDir::Name))
    if (temUart(n)) out << dev.filePath(n);
  return out;
}

PortaLeitorDialog::PortaLeitorDialog(const peripherals::PortSettings& porta, QWidget* parent)
    : QDialog(parent), inicial_(porta) {
  setObjectName(QStringLiteral("PortaLeitorDialog"));
  setWindowTitle(QStringLiteral("Configuração da Porta Serial"));
  auto* form = new QFormLayout;

  porta_ = combo(this, "cbPorta");
  porta_->setEditable(true);
  porta_->setInsertPolicy(QComboBox::NoInsert);
  QStringList portas{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")};
  portas << dispositivos();
  const QString atual = QString::fromStdString(porta.Port);
  // A port not among the offered names, such as an unplugged adapter's path, is put first so it
  // stays in the list.
  if (!portas.contains(atual)) portas.prepend(atual);
  porta_->addItems(portas);
  porta_->setCurrentText(atual);
  // Room for 32 characters, so long by-id paths are not cut short.
  porta_->setMinimumContentsLength(32);
  form->addRow(QStringLiteral("Porta:"), porta_);

  velocidade_ = combo(this, "cbVelocidade");
  velocidade_->setEditable(true);
  velocidade_->setInsertPolicy(QComboBox::NoInsert);
  // Typed text is limited to whole numbers from 1 to 4,000,000; an empty field is still possible
  // and is handled in settings().
  velocidade_->lineEdit()->setValidator(new QIntValidator(1, 4'000'000, velocidade_));
  for (const int b : peripherals::baudRates()) velocidade_->addItem(QString::number(b));
  // On an editable box a rate missing from baudRates still shows in the edit field.
  velocidade_->setCurrentText(QString::number(porta.BaudRate));
  form->addRow(QStringLiteral("Velocidade (bps):"), velocidade_);

  bitsDados_ = combo(this, "cbBitsDados");
  for (int b = 5; b <= 8; ++b) bitsDados_->addItem(QString::number(b), b);
  // Same fallback as seleciona with plain ints: a DataBits of 9 shows the first item, 5.
  bitsDados_->setCurrentIndex(std::max(0, bitsDados_->findData(porta.DataBits)));
  form->addRow(QStringLiteral("Bits de dados:"), bitsDados_);

  bitsParada_ = combo(this, "cbBitsParada");
  for (const StopBits s : {StopBits::One, StopBits::OnePointFive, StopBits::Two})
    bitsParada_->addItem(QString::fromStdString(peripherals::stopBitsWord(s)), static_cast<int>(s));
  seleciona(bitsParada_, porta.stopBits);
  form->addRow(QStringLiteral("Bits de parada:"), bitsParada_);

  paridade_ = combo(this, "cbParidade");
  const std::pair<Parity, const char*> paridades[] = {{Parity::None, "Nenhuma"},
                                                      {Parity::Odd, "Ímpar"},
                                                      {Parity::Even, "Par"},
                                                      {Parity::Mark, "Marca"},
                                                      {Parity::Space, "Espaço"}};
  for (const auto& [p, texto] : paridades) paridade_->addItem(QString::fromUtf8(texto), static_cast<int>(p));
  seleciona(paridade_, porta.parity);
  form->addRow(QStringLiteral("Paridade:"), paridade_);

  controleFluxo_ = combo(this, "cbControleFluxo");
  const std::pair<FlowControl, const char*> fluxos[] = {{FlowControl::None, "Nenhum"},
                                                        {FlowControl::Hardware, "Hardware (RTS/CTS)"},
                                                        {FlowControl::Software, "Software (XON/XOFF)"}};
  for (const auto& [f, texto] : fluxos) controleFluxo_->addItem(QString::fromUtf8(texto), static_cast<int>(f));
  seleciona(controleFluxo_, porta.flowControl);
  form->addRow(QStringLiteral("Controle de fluxo:"), controleFluxo_);

  auto* botoes = new QDialogButtonBox(this);
  auto* ok = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  auto* cancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  cancelar->setObjectName(QStringLiteral("btnCancelar"));
  connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(botoes);
  porta_->setFocus();
}

peripherals::PortSettings PortaLeitorDialog::settings() const {
  // Starting from the original keeps any field the form does not cover.
  peripherals::PortSettings p = inicial_;
  const QString porta = porta_->currentText().trimmed();
  // Blank or spaces-only text keeps the old port.
  if (!porta.isEmpty()) p.Port = porta.toStdString();
  bool numero = false;
  const int velocidade = velocidade_->currentText().toInt(&numero);
  // "9600" sets the rate; "", "abc" or a failed parse keep the old one.
  if (numero && velocidade > 0) p.BaudRate = velocidade;
  // Unlike port and speed, these three always take the box's value.
  p.DataBits = bitsDados_->currentData().toInt();
  p.stopBits = escolhido<StopBits>(bitsParada_);
  p.parity = escolhido<Parity>(paridade_);
  p.flowControl = escolhido<FlowControl>(controleFluxo_);
  return p;
}

station::DialogResult PortaLeitorDialog::mostra(peripherals::PortSettings& porta, QWidget* parent) {
  PortaLeitorDialog d(porta, parent);
  // On Cancel `porta` is left as it was.
  if (d.exec() != QDialog::Accepted) return station::DialogResult::Cancel;
  porta = d.settings();
  return station::DialogResult::Ok;
}

} // namespace pcr1::ui
