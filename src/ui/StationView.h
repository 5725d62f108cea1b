#pragma once

#include "station/TF_PontoControleRastreabilidade1.h"
#include "ui/ControlWidgets.h"
#include "ui/TCF_Single_Form7.h"

#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QTimer;

namespace pcr1::ui {

// The station window on Qt: one widget per control of the form, named as the control, drawn
// from the form's state after every event. It decides nothing: every key, click, focus change
// by the user, list choice and timer tick goes to the form's event handlers, and what the form
// then holds is drawn.
class StationView : public TCF_Single_Form7 {
  Q_OBJECT
public:
  explicit StationView(station::TF_PontoControleRastreabilidade1& form, QWidget* parent = nullptr);
  ~StationView() override;

  station::TF_PontoControleRastreabilidade1& form() { return form_; }

  // Runs a call into the form, then draws the form. Every event reaches the form through here.
  void deliver(const std::function<void()>& call);
  // Draws the whole state of the form: geometry, visibility, colours, texts, lists, window
  // size and focus.
  void refresh();

  // The widget drawn for a control; null for an unknown name.
  QWidget* widgetOf(const std::string& name) const;

  // The form started or stopped one of its timers.
  void timerChanged(const std::string& name);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  struct Bound {
    station::Control* control = nullptr;
    QWidget* widget = nullptr;
    const station::Control* parent = nullptr; // null: the window
    bool place = true;                        // false: the base window lays it out
    DrawnState drawn;
  };

  void createWidgets();
  void connectWidget(Bound& bound);
  QWidget* baseWidget(const std::string& name) const;
  void createTimers();
  // Whether a key arriving at this widget belongs to the station (its own widgets and the
  // drop-down lists of its list fields; not the dialogs it shows).
  bool isStationWidget(const QObject* object) const;
  const Bound* boundOf(const QObject* object) const;
  void forwardKey(const QKeyEvent& event);
  void drawPopups();
  void drawFocus();

  station::TF_PontoControleRastreabilidade1& form_;
  std::vector<Bound> bound_;
  std::map<std::string, std::size_t> byName_;
  std::map<const QWidget*, std::size_t> byWidget_;
  struct TimerBinding {
    station::Timer* state = nullptr;
    QTimer* timer = nullptr;
  };
  std::map<std::string, TimerBinding> timers_;
  bool refreshing_ = false;
  // A key went to the station since the lists were last drawn: a drop-down the operator opened
  // with the mouse ends with it, and the station's word on the list counts.
  bool keySinceDraw_ = false;
  // Whether the station had each list dropped down when last drawn.
  std::map<std::string, bool> droppedDown_;
};

} // namespace pcr1::ui
