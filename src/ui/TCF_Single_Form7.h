#pragma once

#include "ui/TCF_Global_Form7.h"

class QAction;
class QMenu;
class QToolButton;

namespace pcr1::ui {

// Base of the windows that edit or show station data: the exit button and the window's context
// menu with the search, clear-filter and exit commands.
class TCF_Single_Form7 : public TCF_Global_Form7 {
  Q_OBJECT
public:
  explicit TCF_Single_Form7(QWidget* parent = nullptr);
  ~TCF_Single_Form7() override;

  // Whether the window offers record search and filter commands. No window of this module holds
  // a record-filter component, so the commands stay hidden.
  bool LocalizaFiltro() const { return false; }

  // Takes F9, F10 and Ctrl+F4 away from the menu, for windows whose own keys need them.
  void clearMenuShortcuts();

  QToolButton* B_Sair = nullptr;
  QMenu* Main_PopupMenu = nullptr;
  QAction* Localizar = nullptr;
  QAction* LimparFiltro = nullptr;
  QAction* N2 = nullptr;
  QAction* Sair1 = nullptr;

public slots:
  void B_SairClick();
  void Sair1Click();

protected:
  // Runs at the end of construction; derived windows with their own creation step call it first.
  void FormCreate();

  void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace pcr1::ui
