#include "ui/StationView.h"

#include "ui/CheckComboBox.h"
#include "ui/ComponentTag.h"
#include "ui/QtKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

namespace pcr1::ui {

using station::Control;
using station::ControlKind;

StationView::StationView(station::TF_PontoControleRastreabilidade1& form, QWidget* parent)
    : TCF_Single_Form7(parent), form_(form) {
  setObjectName(QStringLiteral("F_PontoControleRastreabilidade1"));
  // A title bar without system menu or caption buttons: the exit button is the way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
  // The station's function keys must never be taken by the window's menu.
  clearMenuShortcuts();
  // The exit button goes to the station, which closes its readers before the window hides.
  disconnect(B_Sair, &QToolButton::clicked, this, &TCF_Single_Form7::B_SairClick);
  createWidgets();
  createTimers();
  refresh();
}

StationView::~StationView() = default;

QWidget* StationView::baseWidget(const std::string& name) const {
  if (name == "Panel_ToolBar") return Panel_ToolBar;
  if (name == "ToolBar1") return ToolBar1;
  if (name == "Template_Separator1") return Template_Separator1;
  if (name == "Panel_Separator_1") return Panel_Separator_1;
  if (name == "B_Sair") return B_Sair;
  return nullptr;
}

void StationView::createWidgets() {
  for (Control* control : form_.controls()) {
    Bound bound;
    bound.control = control;
    bound.parent = control->parent.empty() ? nullptr : form_.control(control->parent);
    QWidget* parent = bound.parent == nullptr ? nullptr : widgetOf(bound.parent->name);
    if (parent == nullptr) parent = this;
    if (QWidget* existing = baseWidget(control->name)) {
      bound.widget = existing;
      // The toolbar strip itself follows the window's width, as the base window lays it out.
      bound.place = existing != Panel_ToolBar && existing != ToolBar1;
    } else {
      bound.widget = createControlWidget(*control, parent);
      if (parent == ToolBar1) addToolBarWidget(bound.widget, control->tag);
    }
    if (parent == ToolBar1) setComponentTag(bound.widget, control->tag);
    byName_[control->name] = bound_.size();
    byWidget_[bound.widget] = bound_.size();
    bound_.push_back(std::move(bound));
  }
  for (Bound& bound : bound_) connectWidget(bound);
}

void StationView::connectWidget(Bound& bound) {
  const std::string name = bound.control->name;
  if (auto* button = qobject_cast<QAbstractButton*>(bound.widget)) {
    connect(button, &QAbstractButton::clicked, this, [this, name] { deliver([&] { form_.Click(name); }); });
  } else if (auto* checks = qobject_cast<CheckComboBox*>(bound.widget)) {
    auto* list = static_cast<station::CheckList*>(bound.control);
    connect(checks, &CheckComboBox::itemClicked, this, [this, name, list](int row) {
      if (row < 0 || static_cast<std::size_t>(row) >= list->items.size()) return;
      const station::CheckList::Item item = list->items[static_cast<std::size_t>(row)];
      deliver([&] { form_.CheckItem(name, item.text, !item.checked); });
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(bound.widget)) {
    auto* list = static_cast<station::LookupList*>(bound.control);
    connect(combo, &QComboBox::activated, this, [this, name, list](int row) {
      if (row < 0 || static_cast<std::size_t>(row) >= list->rows.size()) return;
      const database::Value key = list->value(static_cast<std::size_t>(row), list->keyField);
      deliver([&] { form_.SelectRow(name, key); });
    });
  }
  if (auto* combo = qobject_cast<QComboBox*>(bound.widget)) {
    // The drop-down list's own key handling (choose on Enter, close on Escape) must never run:
    // installed again, this window's filter goes before the list's.
    QAbstractItemView* view = combo->view();
    for (QWidget* w : {static_cast<QWidget*>(view), view->viewport(), view->parentWidget()})
      if (w != nullptr) w->installEventFilter(this);
  }
}

void StationView::createTimers() {
  for (station::Timer* state : {&form_.TimerLimpaMensagem}) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromStdString(state->name));
    const std::string name = state->name;
    connect(timer, &QTimer::timeout, this, [this, name] { deliver([&] { form_.TimerTick(name); }); });
    timers_[name] = {state, timer};
    timerChanged(name);
  }
}

void StationView::timerChanged(const std::string& name) {
  const auto it = timers_.find(name);
  if (it == timers_.end()) return;
  const auto& [state, timer] = it->second;
  if (!state->enabled)
    timer->stop();
  else if (!timer->isActive() || timer->interval() != state->interval)
    timer->start(state->interval);
}

QWidget* StationView::widgetOf(const std::string& name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : bound_[it->second].widget;
}

const StationView::Bound* StationView::boundOf(const QObject* object) const {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  const auto it = byWidget_.find(static_cast<const QWidget*>(object));
  return it == byWidget_.end() ? nullptr : &bound_[it->second];
}

void StationView::deliver(const std::function<void()>& call) {
  const QPointer<StationView> alive(this);
  call();
  if (alive) refresh();
}

void StationView::refresh() {
  if (refreshing_) return;
  const QScopedValueRollback<bool> guard(refreshing_, true);
  const QString caption = QString::fromStdString(form_.Caption);
  if (windowTitle() != caption) setWindowTitle(caption);
  if (size() != QSize(form_.ClientWidth, form_.ClientHeight)) setClientSize(form_.ClientWidth, form_.ClientHeight);
  setKeyPreview(form_.KeyPreview);
  for (Bound& b : bound_)
    drawControl(*b.control, b.parent == nullptr ? station::Rect{} : b.parent->rect, b.place, b.widget, b.drawn);
  drawPopups();
  drawFocus();
}

void StationView::drawPopups() {
  for (Bound& b : bound_) {
    bool dropped = false;
    if (b.control->kind == ControlKind::Lookup)
      dropped = static_cast<station::LookupList*>(b.control)->droppedDown;
    else if (b.control->kind == ControlKind::CheckList)
      dropped = static_cast<station::CheckList*>(b.control)->droppedDown;
    else
      continue;
    auto* combo = qobject_cast<QComboBox*>(b.widget);
    if (combo == nullptr) continue;
    bool& wasDropped = droppedDown_[b.control->name];
    const bool open = combo->view()->isVisible();
    // The station drops a list down once when it asks, and closes what it opened. A list the
    // operator opened with the mouse stays for a choice by mouse until a key comes; one the
    // operator closed is not reopened until the station asks again.
    if (dropped && !wasDropped && !open && combo->isVisible() && combo->isEnabled())
      combo->showPopup();
    else if (!dropped && open && (wasDropped || keySinceDraw_))
      combo->hidePopup();
    wasDropped = dropped;
  }
  keySinceDraw_ = false;
}

void StationView::drawFocus() {
  QWidget* target = form_.focused.empty() ? nullptr : widgetOf(form_.focused);
  if (target != nullptr) {
    if (focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* current = focusWidget()) {
    // No control has the focus: the keys go to the window itself.
    current->clearFocus();
  }
}

bool StationView::isStationWidget(const QObject* object) const {
  if (object == nullptr || !object->isWidgetType()) return false;
  for (auto* w = static_cast<const QWidget*>(object); w != nullptr; w = w->parentWidget()) {
    if (w == this) return true;
    // Another window on top of this one (a dialog the station shows, the context menu) keeps
    // its keys; only the lists' drop-downs belong to the station.
    if (w->isWindow() && qobject_cast<const QComboBox*>(w->parentWidget()) == nullptr) return false;
  }
  return false;
}

void StationView::forwardKey(const QKeyEvent& event) {
  const StationKey key = toStationKey(event);
  keySinceDraw_ = true;
  deliver([&] {
    if (key.vk != 0) form_.KeyDown(key.vk, key.shift);
    for (const std::string& character : key.characters) form_.KeyPress(character);
  });
}

bool StationView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::ShortcutOverride:
    // Claimed as a plain key, so no shortcut anywhere takes a key from the station.
    if (isStationWidget(watched)) {
      event->accept();
      return true;
    }
    break;
  case QEvent::KeyPress:
    if (isStationWidget(watched)) {
      forwardKey(*static_cast<QKeyEvent*>(event));
      return true;
    }
    break;
  case QEvent::FocusIn: {
    const Bound* b = boundOf(watched);
    if (!refreshing_ && b != nullptr && b->control->editable() &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && form_.focused != b->control->name) {
      // Reported after the click is done: the station may move the focus elsewhere at once.
      const std::string name = b->control->name;
      QMetaObject::invokeMethod(
          this, [this, name] { deliver([&] { form_.UserFocus(name); }); }, Qt::QueuedConnection);
    }
    break;
  }
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick: {
    const Bound* b = boundOf(watched);
    if (b == nullptr) break;
    // The middle button pastes the selection into a field behind the station's back.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && qobject_cast<QLineEdit*>(b->widget))
      return true;
    break;
  }
  case QEvent::Wheel:
    // The wheel would change a list's choice without the station knowing.
    if (const Bound* b = boundOf(watched); b != nullptr && qobject_cast<QComboBox*>(b->widget) != nullptr) return true;
    break;
  default: break;
  }
  return TCF_Single_Form7::eventFilter(watched, event);
}

void StationView::closeEvent(QCloseEvent* event) {
  // Closing runs the station's closing (readers, probes), which hides the window.
  if (form_.Visible) deliver([this] { form_.RunEvent([this] { form_.FormClose(); }); });
  event->accept();
}

} // namespace pcr1::ui
