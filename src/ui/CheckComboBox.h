#pragma once

#include <QComboBox>

#include <string>
#include <utility>
#include <vector>

class QStandardItemModel;

namespace pcr1::ui {

// A drop-down list of items with check boxes that shows the ticked items joined in its box.
// It never ticks anything itself: a click on an item only reports it, and the owner draws the
// new state back with setItems.
class CheckComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit CheckComboBox(QWidget* parent = nullptr);
  ~CheckComboBox() override;

  // The items with their states, in order; unchanged items are not rebuilt.
  void setItems(const std::vector<std::pair<QString, bool>>& items);
  // The ticked items as the box shows them.
  QString checkedText() const;

signals:
  // The user clicked the item in the open list.
  void itemClicked(int row);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QStandardItemModel* model_ = nullptr;
};

} // namespace pcr1::ui
