/*
 * Adds the bold exit button to the toolbar and a context menu of find, clear-filter and exit
 * actions with F9, F10 and Ctrl+F4 as shortcuts. The exit action presses the button, whose click
 * closes the window, so a derived window that reconnects the button changes both ways out.
 * FormCreate runs last, once the actions exist, and shows find and clear-filter only when
 * LocalizaFiltro allows.
 */
#include "ui/TCF_Single_Form7.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace pcr1::ui {

namespace {

QAction* menuAction(QWidget* window, QMenu* menu, const QString& name, const QString& caption,
                    const QKeySequence& shortcut) {
  auto* action = new QAction(caption, window);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  // Window context: the shortcut fires whichever widget of the window has the focus.
  action->setShortcutContext(Qt::WindowShortcut);
  menu->addAction(action);
  // Shortcuts of an action work only where the action is added; the window is where the keys arrive.
  window->addAction(action);
  return action;
}

} // namespace

TCF_Single_Form7::TCF_Single_Form7(QWidget* parent) : TCF_Global_Form7(parent) {
  B_Sair = new QToolButton(ToolBar1);
  B_Sair->setObjectName(QStringLiteral("B_Sair"));
  B_Sair->setText(QStringLiteral("&Sair"));
  B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
  B_Sair->setAutoRaise(true);
  // A glyph above the caption does not fit the toolbar's 26-pixel buttons legibly; beside it does.
  B_Sair->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  QFont font = B_Sair->font();
  font.setBold(true);
  B_Sair->setFont(font);
  QPalette palette = B_Sair->palette();
  palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
  B_Sair->setPalette(palette);
  // Placed after the two separators, at x 5, with order number 0.
  addToolBarWidget(B_Sair, 0);
  connect(B_Sair, &QToolButton::clicked, this, &TCF_Single_Form7::B_SairClick);

  Main_PopupMenu = new QMenu(this);
  Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
  Localizar = menuAction(this, Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"),
                         QKeySequence(Qt::Key_F9));
  LimparFiltro = menuAction(this, Main_PopupMenu, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"),
                            QKeySequence(Qt::Key_F10));
  N2 = Main_PopupMenu->addSeparator();
  N2->setObjectName(QStringLiteral("N2"));
  Sair1 = menuAction(this, Main_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                     QKeySequence(Qt::CTRL | Qt::Key_F4));
  connect(Sair1, &QAction::triggered, this, &TCF_Single_Form7::Sair1Click);

  FormCreate();
}

TCF_Single_Form7::~TCF_Single_Form7() = default;

void TCF_Single_Form7::FormCreate() {
  Localizar->setVisible(LocalizaFiltro());
  LimparFiltro->setVisible(Localizar->isVisible());
}

// Frees F9, F10 and Ctrl+F4 for the window's own key handling; the exit caption also loses its
// mnemonic marker.
void TCF_Single_Form7::clearMenuShortcuts() {
  Localizar->setShortcut(QKeySequence());
  LimparFiltro->setShortcut(QKeySequence());
  Sair1->setShortcut(QKeySequence());
  Sair1->setText(QStringLiteral("Sair"));
}

void TCF_Single_Form7::B_SairClick() { close(); }

// Going through the button runs whatever is connected to its click, not only B_SairClick.
void TCF_Single_Form7::Sair1Click() { B_Sair->click(); }

// popup does not wait for a choice; the menu opens at the pointer's screen position.
void TCF_Single_Form7::contextMenuEvent(QContextMenuEvent* event) { Main_PopupMenu->popup(event->globalPos()); }

} // namespace pcr1::ui
