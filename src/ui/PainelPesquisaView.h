#pragma once

#include <QWidget>

#include <exception>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace pcr1::database::search {
struct PainelPesquisa;
}

namespace pcr1::ui {

// The search panel of both search dialogs ("pnlPesquisa"): the column and comparison drop-downs,
// the search text and the case options. Draws the panel's state and writes the operator's
// choices straight back into it.
class PainelPesquisaView : public QWidget {
  Q_OBJECT
public:
  static constexpr int Altura = 58;

  PainelPesquisaView(database::search::PainelPesquisa& estado, int largura, QWidget* parent);

  void desenha();

  QComboBox* cbCampo = nullptr;
  QComboBox* cbOperador = nullptr;
  QLineEdit* edtPesquisa = nullptr;
  QRadioButton* rbMaiusculas = nullptr;
  QRadioButton* rbMinusculas = nullptr;
  QRadioButton* rbIdentico = nullptr;

signals:
  // The search text changed ("&Localizar" follows it).
  void textoAlterado();

private:
  database::search::PainelPesquisa& estado_;
  bool desenhando_ = false;
};

// Keeps the hourglass up while a statement runs, and takes it down on every path.
class CursorEspera {
public:
  CursorEspera();
  ~CursorEspera();
  CursorEspera(const CursorEspera&) = delete;
  CursorEspera& operator=(const CursorEspera&) = delete;
};

// The framework's error box, for a statement that failed while the dialog stays open.
void mostraErro(QWidget* parent, const std::exception& e);

} // namespace pcr1::ui
