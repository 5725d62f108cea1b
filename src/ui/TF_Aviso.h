#pragma once

#include <QDialog>
#include <QDialogButtonBox>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace pcr1::ui {

// The notice dialog: a large centred message the operator must acknowledge.
class TF_Aviso : public QDialog {
  Q_OBJECT
public:
  explicit TF_Aviso(QWidget* parent = nullptr);
  ~TF_Aviso() override;

  QFrame* pnlAviso = nullptr;
  QLabel* lblAviso = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnSim = nullptr;
  QPushButton* btnNao = nullptr;

  // The answer the buttons set (QDialogButtonBox::Ok, Yes or No); also the result of exec().
  int resposta = QDialogButtonBox::NoButton;
  // Play the error sound when shown.
  bool DisparaSomErro = false;
  // The error sound file; without one the system beep sounds.
  QString ArquivoSomErro;

  // Plays the error sound when asked for, then lets pending events run once so the dialog is on
  // screen at once. Runs as soon as the dialog is showing.
  void FormShow();

public slots:
  void btnOkClick();
  void btnSimClick();
  void btnNaoClick();

protected:
  void showEvent(QShowEvent* event) override;
  // Escape answers No only while No is offered; the notice itself has nothing to cancel.
  void keyPressEvent(QKeyEvent* event) override;
};

// Builds the notice as MostraAviso shows it: the text trimmed, the label's font at fontSize
// points, only the OK button. Tests inspect it without running it.
std::unique_ptr<TF_Aviso> PreparaAviso(const QString& text, int fontSize, bool playSound,
                                       const QString& errorSoundFile = QString());

// Shows the notice modally with one OK button and returns the answer. The dialog lives only for
// this call.
int MostraAviso(const QString& text, int fontSize, bool playSound, const QString& errorSoundFile = QString());

} // namespace pcr1::ui
