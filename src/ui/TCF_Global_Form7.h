#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QKeyEvent;

namespace pcr1::ui {

// Base of every window of the module: fixed size, centred on the screen when shown, the white
// toolbar strip on top, and key preview: the window sees each key before the focused control, so
// Enter can act as the next-field key everywhere.
//
// Derived windows put their controls below the toolbar (y >= ToolBarHeight) and their toolbar
// buttons on ToolBar1 through addToolBarWidget.
class TCF_Global_Form7 : public QDialog {
  Q_OBJECT
public:
  static constexpr int ToolBarHeight = 37;
  static constexpr int ToolButtonWidth = 70;
  static constexpr int ToolButtonHeight = 26;

  explicit TCF_Global_Form7(QWidget* parent = nullptr);
  ~TCF_Global_Form7() override;

  // Key preview; the station turns it off while an editable field has the focus.
  bool keyPreview() const { return keyPreview_; }
  void setKeyPreview(bool on) { keyPreview_ = on; }

  // The size of the window's client area; the user cannot resize the window.
  void setClientSize(int width, int height);

  // Puts a control on ToolBar1, right of the last visible one, with its order number. Buttons
  // get the toolbar's button size and never take the focus, so Enter-as-Tab passes them by.
  void addToolBarWidget(QWidget* widget, int tag);

  QWidget* Panel_ToolBar = nullptr;
  QWidget* Panel_TopToolBar = nullptr;
  QWidget* ToolBar1 = nullptr;
  QFrame* Bevel_Panel = nullptr;
  QFrame* Template_Separator1 = nullptr;
  QFrame* Panel_Separator_1 = nullptr;

  void setVisible(bool visible) override;

protected:
  // Sees every key before the focused control while key preview is on; true swallows the key.
  virtual bool formKeyDown(QKeyEvent* event);

  // Character keys (and Enter) after formKeyDown. Enter moves to the next control in tab order
  // and is swallowed; in a data grid it moves the current column one to the right instead and
  // goes on to the grid. Derived windows with their own handling call this one from it.
  virtual bool FormKeyPress(QKeyEvent* event);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Enter and Escape have no window-wide meaning here (no default or cancel button).
  void keyPressEvent(QKeyEvent* event) override;

private:
  void watchTree(QObject* object);
  bool previewKey(QWidget* receiver, QKeyEvent* event);
  void layoutToolBarStrip();
  void centreOnScreen();

  bool keyPreview_ = true;
  // A key that no one takes travels up the parent chain as the same event; the filter sits on
  // every level, and the window must see it only once.
  const QEvent* previewedEvent_ = nullptr;
  QPointer<QWidget> previewedAt_;
};

} // namespace pcr1::ui
