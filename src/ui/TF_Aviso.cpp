/*
 * Builds a fixed-size notice dialog: a wrapped, centred plain-text label above a row of three
 * answer buttons, with the pressed button's code kept in resposta. PreparaAviso sets up a fresh
 * dialog for one message, and MostraAviso runs it modally and returns the answer. Showing the
 * dialog queues FormShow, which plays the optional error sound once the dialog's own loop is
 * running.
 */
#include "ui/TF_Aviso.h"

#include "ui/SystemSound.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace pcr1::ui {

namespace {

// The client area is 605 by 222 pixels. The three 138 by 28 buttons sit 20 pixels apart on one
// row, whose bottom edge is 16 pixels above the dialog's bottom.
constexpr int ClientWidth = 605;
constexpr int ClientHeight = 222;
constexpr int Border = 4;
constexpr int ButtonWidth = 138;
constexpr int ButtonHeight = 28;
constexpr int ButtonGap = 20;
constexpr int ButtonRowBottomMargin = 16;

QPushButton* answerButton(QWidget* parent, const QString& name, const QString& caption, QStyle::StandardPixmap glyph,
                          int x, int y) {
  auto* button = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
  button->setObjectName(name);
  QFont font(QStringLiteral("Times New Roman"));
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(19);
  button->setFont(font);
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, Qt::black);
  button->setPalette(palette);
  button->setGeometry(x, y, ButtonWidth, ButtonHeight);
  return button;
}

// Blanks and control characters at both ends go, not only what Unicode calls white space.
QString trimBlanks(const QString& text) {
  // For example "\t Aviso \r\n" becomes "Aviso", because tab, space, CR and LF all have codes at
  // or below a space's. An all-blank text gives an empty string.
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first).unicode() <= u' ') ++first;
  while (last > first && text.at(last - 1).unicode() <= u' ') --last;
  return text.mid(first, last - first);
}

} // namespace

TF_Aviso::TF_Aviso(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_Aviso"));
  setWindowTitle(QStringLiteral("Aviso"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(ClientWidth, ClientHeight);

  pnlAviso = new QFrame(this);
  pnlAviso->setObjectName(QStringLiteral("pnlAviso"));
  pnlAviso->setGeometry(0, 0, ClientWidth, ClientHeight);
  pnlAviso->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlAviso->setContentsMargins(Border, Border, Border, Border);
  QPalette palette = pnlAviso->palette();
  // The panel's background copies the application's menu background colour, and its text is dark
  // red. The label inherits both, and also the 27-pixel bold font until PreparaAviso resizes it.
  palette.setColor(QPalette::Window, QApplication::palette("QMenu").color(QPalette::Window));
  palette.setColor(QPalette::WindowText, QColor(191, 0, 0));
  pnlAviso->setPalette(palette);
  pnlAviso->setAutoFillBackground(true);
  QFont font(QStringLiteral("Microsoft Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(27);
  font.setBold(true);
  pnlAviso->setFont(font);

  // With the sizes above, buttonY = 222 − 16 − 28 = 178 and okX = (605 − 138) / 2 = 233. So Sim
  // starts at x 75, OK at 233 and Não at 391.
  const int buttonY = ClientHeight - ButtonRowBottomMargin - ButtonHeight;
  const int okX = (ClientWidth - ButtonWidth) / 2;

  // The label takes the panel above the button row, so long texts never run under the buttons.
  lblAviso = new QLabel(QStringLiteral("Aviso"), pnlAviso);
  lblAviso->setObjectName(QStringLiteral("lblAviso"));
  lblAviso->setTextFormat(Qt::PlainText); // texts carry database values and error messages
  lblAviso->setAlignment(Qt::AlignCenter);
  lblAviso->setWordWrap(true);
  // The label loses the bottom 222 − 178 = 44 pixels of the panel's contents rectangle, which lies
  // inside the frame and the 4-pixel margins.
  lblAviso->setGeometry(pnlAviso->contentsRect().adjusted(0, 0, 0, -(ClientHeight - buttonY)));

  btnSim = answerButton(pnlAviso, QStringLiteral("btnSim"), QStringLiteral("&Sim"), QStyle::SP_DialogYesButton,
                        okX - ButtonGap - ButtonWidth, buttonY);
  btnOk =
      answerButton(pnlAviso, QStringLiteral("btnOk"), QStringLiteral("OK"), QStyle::SP_DialogOkButton, okX, buttonY);
  btnNao = answerButton(pnlAviso, QStringLiteral("btnNao"), QStringLiteral("&Não"), QStyle::SP_DialogNoButton,
                        okX + ButtonWidth + ButtonGap, buttonY);
  // As the default button, OK is the one Enter presses.
  btnOk->setDefault(true);

  connect(btnOk, &QPushButton::clicked, this, &TF_Aviso::btnOkClick);
  connect(btnSim, &QPushButton::clicked, this, &TF_Aviso::btnSimClick);
  connect(btnNao, &QPushButton::clicked, this, &TF_Aviso::btnNaoClick);
}

TF_Aviso::~TF_Aviso() = default;

void TF_Aviso::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Deferred to the dialog's own event loop: letting events run inside the show itself could
  // close the dialog before its loop has started.
  QTimer::singleShot(0, this, [this] {
    // The dialog may have closed before the zero-delay timer fires; in that case no sound plays.
    if (isVisible()) FormShow();
  });
}

void TF_Aviso::FormShow() {
  if (DisparaSomErro) playErrorSound(ArquivoSomErro);
  QCoreApplication::processEvents();
}

void TF_Aviso::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Returning without passing Escape on keeps QDialog from rejecting the dialog. So a notice
    // that shows only OK ignores Escape, and clicking No goes through btnNaoClick.
    if (btnNao->isVisible() && btnNao->isEnabled()) btnNao->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TF_Aviso::btnOkClick() {
  resposta = QDialogButtonBox::Ok;
  // done closes the dialog and makes exec() return this same code; resposta keeps it so it can be
  // read afterwards.
  done(resposta);
}

void TF_Aviso::btnSimClick() {
  resposta = QDialogButtonBox::Yes;
  done(resposta);
}

void TF_Aviso::btnNaoClick() {
  resposta = QDialogButtonBox::No;
  done(resposta);
}

std::unique_ptr<TF_Aviso> PreparaAviso(const QString& text, int fontSize, bool playSound,
                                       const QString& errorSoundFile) {
  auto aviso = std::make_unique<TF_Aviso>();
  QFont font = aviso->lblAviso->font();
  // A point size replaces the pixel size that the label inherited from the panel.
  font.setPointSize(fontSize);
  aviso->lblAviso->setFont(font);
  // Callers join lines with carriage returns, which a label would not break on.
  QString shown = trimBlanks(text);
  // Pairs are replaced first, so "A\r\nB\rC" becomes "A\nB\nC" rather than gaining an empty line.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  aviso->lblAviso->setText(shown);
  aviso->DisparaSomErro = playSound;
  aviso->ArquivoSomErro = errorSoundFile;
  aviso->btnSim->hide();
  aviso->btnNao->hide();
  aviso->btnOk->show();
  return aviso;
}

int MostraAviso(const QString& text, int fontSize, bool playSound, const QString& errorSoundFile) {
  // The dialog is destroyed when this function returns, so resposta is read before that. Closing
  // the window without a button leaves resposta at NoButton, because no answer slot runs.
  const auto aviso = PreparaAviso(text, fontSize, playSound, errorSoundFile);
  aviso->exec();
  return aviso->resposta;
}

} // namespace pcr1::ui
