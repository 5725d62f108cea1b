/*
 * Base dialog for the module's windows: it sets the window's font and fixed-size hint, builds the
 * white toolbar strip with its two separators, and on first show locks and centres the window. The
 * window filters its own events and, through ChildAdded, those of every widget that joins its
 * tree, so each key pressed inside passes previewKey before the focused control. previewKey offers
 * the key to formKeyDown, then character keys and Enter to FormKeyPress, whose default turns Enter
 * into a move to the next control.
 */
#include "ui/TCF_Global_Form7.h"

#include "ui/ComponentTag.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QChildEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include <algorithm>

namespace pcr1::ui {

namespace {

// Auto-fill is needed for the palette's window colour to be painted; without it the widget shows
// its parent's background.
void paintWhite(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Enter as the character 13: Ctrl+Enter types a line feed and Alt+Enter no character at all.
bool isEnterCharacter(const QKeyEvent* event) {
  return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// With no current cell it starts from the last column, so the first step wraps to column 0 of row
// 0; with 4 columns and column 3 current, (3+1)%4 gives 0, and a hidden column 0 moves it on to 1.
// With every column hidden it ends where it started after one lap.
void moveToNextColumn(QTableView* grid) {
  const QAbstractItemModel* model = grid->model();
  if (model == nullptr) return;
  const QModelIndex root = grid->rootIndex();
  const int columns = model->columnCount(root);
  if (columns == 0 || model->rowCount(root) == 0) return;
  const QModelIndex current = grid->currentIndex();
  const int row = current.isValid() ? current.row() : 0;
  int column = current.isValid() ? current.column() : columns - 1;
  // Hidden columns are not there for the operator; step over them.
  for (int step = 0; step < columns; ++step) {
    column = (column + 1) % columns;
    if (!grid->isColumnHidden(column)) break;
  }
  grid->setCurrentIndex(model->index(row, column, root));
}

} // namespace

TCF_Global_Form7::TCF_Global_Form7(QWidget* parent) : QDialog(parent) {
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setStyleHint(QFont::SansSerif); // the platform's sans face where that one is missing
  setFont(font);

  // Filtering itself lets ChildAdded reach watchTree for each direct child, which spreads the
  // filter further down.
  installEventFilter(this);

  Panel_ToolBar = new QWidget(this);
  Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
  paintWhite(Panel_ToolBar);

  Panel_TopToolBar = new QWidget(Panel_ToolBar);
  Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
  paintWhite(Panel_TopToolBar);

  ToolBar1 = new QWidget(Panel_ToolBar);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  paintWhite(ToolBar1);

  Bevel_Panel = new QFrame(Panel_ToolBar);
  Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
  Bevel_Panel->setFrameShape(QFrame::HLine);
  Bevel_Panel->setFrameShadow(QFrame::Sunken);

  // Laid out before the separators are added, so ToolBar1 already has its height when they are
  // centred in it.
  layoutToolBarStrip();

  Template_Separator1 = new QFrame(ToolBar1);
  Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
  Template_Separator1->setFrameShape(QFrame::VLine);
  Template_Separator1->setFrameShadow(QFrame::Sunken);
  Template_Separator1->resize(4, ToolButtonHeight);
  addToolBarWidget(Template_Separator1, 1);

  Panel_Separator_1 = new QFrame(ToolBar1);
  Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
  paintWhite(Panel_Separator_1);
  Panel_Separator_1->resize(1, ToolButtonHeight);
  addToolBarWidget(Panel_Separator_1, 1);
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

void TCF_Global_Form7::setClientSize(int width, int height) { setFixedSize(width, height); }

// x ends one pixel past the right edge of the rightmost visible sibling: the 4-pixel separator at
// 0 and the 1-pixel one at 4 put the next control at x 5.
void TCF_Global_Form7::addToolBarWidget(QWidget* widget, int tag) {
  int x = 0;
  for (QObject* child : ToolBar1->children()) {
    auto* other = qobject_cast<QWidget*>(child);
    if (other != nullptr && other != widget && !other->isHidden()) x = std::max(x, other->geometry().right() + 1);
  }
  // A control its window hid on purpose stays hidden; any other is shown with the toolbar.
  const bool hiddenOnPurpose = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
  // hiddenOnPurpose is taken before this line because setParent leaves the widget hidden.
  widget->setParent(ToolBar1);
  setComponentTag(widget, tag);
  if (qobject_cast<QAbstractButton*>(widget) != nullptr) {
    widget->resize(ToolButtonWidth, ToolButtonHeight);
    widget->setFocusPolicy(Qt::NoFocus);
  }
  // Centred in the 29-pixel toolbar: a 26-pixel button goes to y (29 - 26) / 2 = 1.
  widget->move(x, (ToolBar1->height() - widget->height()) / 2);
  widget->setVisible(!hiddenOnPurpose);
}

// Only on the first show: the window takes its content's size unless resized explicitly, that size
// is locked, and it is centred with its final frame.
void TCF_Global_Form7::setVisible(bool visible) {
  if (visible && !isVisible()) {
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    setFixedSize(size());
    centreOnScreen();
  }
  QDialog::setVisible(visible);
}

void TCF_Global_Form7::centreOnScreen() {
  const QScreen* target = screen();
  if (target == nullptr) return;
  QRect frame = frameGeometry();
  frame.moveCenter(target->availableGeometry().center());
  move(frame.topLeft());
}

// The 37-pixel strip is a 5-pixel white band at y 0, ToolBar1 29 pixels high at y 5, and the
// 3-pixel bevel at y 34.
void TCF_Global_Form7::layoutToolBarStrip() {
  const int width = this->width();
  Panel_ToolBar->setGeometry(0, 0, width, ToolBarHeight);
  Panel_TopToolBar->setGeometry(0, 0, width, 5);
  ToolBar1->setGeometry(0, 5, width, ToolBarHeight - 5 - 3);
  Bevel_Panel->setGeometry(0, ToolBarHeight - 3, width, 3);
}

void TCF_Global_Form7::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layoutToolBarStrip();
}

// Past QDialog on purpose: its Enter and Escape handling is what this window does without.
void TCF_Global_Form7::keyPressEvent(QKeyEvent* event) {
  QWidget::keyPressEvent(event); // NOLINT(bugprone-parent-virtual-call)
}

void TCF_Global_Form7::watchTree(QObject* object) {
  if (!object->isWidgetType()) return;
  object->installEventFilter(this);
  for (QObject* child : object->children()) watchTree(child);
}

bool TCF_Global_Form7::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::ChildAdded: watchTree(static_cast<QChildEvent*>(event)->child()); break;
  case QEvent::KeyPress: {
    auto* receiver = qobject_cast<QWidget*>(watched);
    // Keys in other top-level windows, such as dialogs or popups, are left to them.
    if (receiver != nullptr && receiver->window() == this && previewKey(receiver, static_cast<QKeyEvent*>(event)))
      return true;
    break;
  }
  // Cleared on release, so a later press whose event shares the address is not taken for one
  // already previewed.
  case QEvent::KeyRelease: previewedEvent_ = nullptr; break;
  default: break;
  }
  return QDialog::eventFilter(watched, event);
}

bool TCF_Global_Form7::previewKey(QWidget* receiver, QKeyEvent* event) {
  // An unhandled key climbs to the parents as the same event; once seen at a widget it is skipped
  // at that widget's ancestors. The record is kept even with preview off.
  if (event == previewedEvent_ && previewedAt_ && receiver->isAncestorOf(previewedAt_)) return false;
  previewedEvent_ = event;
  previewedAt_ = receiver;
  if (!keyPreview_) return false;
  if (formKeyDown(event)) return true;
  // Enter on a focused push button presses it; the key never becomes a character to handle.
  if (isEnterCharacter(event) && qobject_cast<QPushButton*>(focusWidget()) != nullptr) return false;
  if (event->text().isEmpty() && !isEnterCharacter(event)) return false;
  return FormKeyPress(event);
}

bool TCF_Global_Form7::formKeyDown(QKeyEvent*) { return false; }

bool TCF_Global_Form7::FormKeyPress(QKeyEvent* event) {
  if (!isEnterCharacter(event)) return false;
  if (auto* grid = qobject_cast<QTableView*>(focusWidget())) {
    moveToNextColumn(grid);
    return false;
  }
  focusNextPrevChild(true);
  return true;
}

} // namespace pcr1::ui
