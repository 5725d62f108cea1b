/*
 * Builds the search panel's drop-downs, text field and case radio buttons at fixed places and ties
 * them both ways to a PainelPesquisa. desenha writes the whole state into the widgets, and each
 * operator change writes one field back. While desenha runs, desenhando_ blocks those writes, so
 * drawing never feeds back into the state and never emits textoAlterado.
 */
#include "ui/PainelPesquisaView.h"

#include "database/search/PainelPesquisa.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

namespace pcr1::ui {

using database::search::OpcaoCaixa;

namespace {

// Converts using the view's length, so the text needs no terminating null.
QString texto(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

PainelPesquisaView::PainelPesquisaView(database::search::PainelPesquisa& estado, int largura, QWidget* parent)
    : QWidget(parent), estado_(estado) {
  setObjectName(QStringLiteral("pnlPesquisa"));
  resize(largura, Altura);

  cbCampo = new QComboBox(this);
  cbCampo->setObjectName(QStringLiteral("cbCampo"));
  cbCampo->setGeometry(8, 6, 180, 22);

  cbOperador = new QComboBox(this);
  cbOperador->setObjectName(QStringLiteral("cbOperador"));
  cbOperador->setGeometry(194, 6, 100, 22);
  for (std::string_view c : database::search::kComparacoes) cbOperador->addItem(texto(c));

  edtPesquisa = new QLineEdit(this);
  edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
  // The field runs from x = 300 to 8 pixels short of the right edge; a width of 600 leaves it 292
  // wide.
  edtPesquisa->setGeometry(300, 6, largura - 308, 22);

  auto* grupo = new QButtonGroup(this);
  QRadioButton** botoes[] = {&rbMaiusculas, &rbMinusculas, &rbIdentico};
  const char* nomes[] = {"rbMaiusculas", "rbMinusculas", "rbIdentico"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(texto(database::search::kCaptionsCaixa[static_cast<std::size_t>(i)]), this);
    b->setObjectName(QString::fromLatin1(nomes[i]));
    b->setGeometry(8 + i * 110, 34, 104, 20);
    // The group id is the button's index and is later cast to OpcaoCaixa, so ids 0, 1 and 2 must
    // be the values of Maiusculas, Minusculas and Identico, in the order of kCaptionsCaixa.
    grupo->addButton(b, i);
    *botoes[i] = b;
  }

  connect(cbCampo, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!desenhando_) estado_.campo = i;
  });
  connect(cbOperador, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!desenhando_) estado_.comparacao = i;
  });
  connect(edtPesquisa, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (desenhando_) return;
    estado_.texto = t.toStdString();
    emit textoAlterado();
  });
  connect(grupo, &QButtonGroup::idToggled, this, [this](int id, bool marcado) {
    // idToggled also fires for the button being unchecked; only the newly checked one is stored.
    if (!desenhando_ && marcado) estado_.caixa = static_cast<OpcaoCaixa>(id);
  });
}

void PainelPesquisaView::desenha() {
  desenhando_ = true;
  setVisible(estado_.visivel);
  // clear() moves the current index to -1, which the flag keeps out of estado_.campo.
  cbCampo->clear();
  for (const std::string& c : estado_.campos) cbCampo->addItem(QString::fromStdString(c));
  cbCampo->setCurrentIndex(estado_.campo);
  cbOperador->setCurrentIndex(estado_.comparacao);
  // The text is set only when it differs, so the field is left alone while it already shows it, as
  // it does while the operator types.
  if (edtPesquisa->text().toStdString() != estado_.texto) edtPesquisa->setText(QString::fromStdString(estado_.texto));
  rbMaiusculas->setChecked(estado_.caixa == OpcaoCaixa::Maiusculas);
  rbMinusculas->setChecked(estado_.caixa == OpcaoCaixa::Minusculas);
  rbIdentico->setChecked(estado_.caixa == OpcaoCaixa::Identico);
  desenhando_ = false;
}

// Override cursors stack, so nested instances pair each set with its own restore.
CursorEspera::CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CursorEspera::~CursorEspera() { QApplication::restoreOverrideCursor(); }

void mostraErro(QWidget* parent, const std::exception& e) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Erro"), QString::fromUtf8(e.what()), QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ErroPesquisa"));
  box.exec();
}

} // namespace pcr1::ui
