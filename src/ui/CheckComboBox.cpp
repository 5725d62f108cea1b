/*
 * Shows a combo box whose rows carry check boxes and whose closed box reads as the ticked texts.
 * The owner pushes states in through setItems, which touches only rows that differ. A filter on
 * the popup's viewport turns each click into itemClicked without choosing or closing, and
 * paintEvent replaces the current item text with checkedText.
 */
#include "ui/CheckComboBox.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

namespace pcr1::ui {

CheckComboBox::CheckComboBox(QWidget* parent) : QComboBox(parent), model_(new QStandardItemModel(this)) {
  setModel(model_);
  // Ours runs before the list's own filter, which would choose the item and close the list.
  view()->viewport()->installEventFilter(this);
}

CheckComboBox::~CheckComboBox() = default;

void CheckComboBox::setItems(const std::vector<std::pair<QString, bool>>& items) {
  // Rows are resized only when the count differs. setRowCount leaves new rows without items, and
  // the loop creates them.
  const bool sameItems = model_->rowCount() == static_cast<int>(items.size());
  if (!sameItems) model_->setRowCount(static_cast<int>(items.size()));
  bool changed = !sameItems;
  for (int row = 0; row < static_cast<int>(items.size()); ++row) {
    const auto& [text, checked] = items[static_cast<std::size_t>(row)];
    QStandardItem* item = model_->item(row);
    if (item == nullptr) {
      item = new QStandardItem;
      // Without ItemIsSelectable a row cannot become the current choice through selection.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      model_->setItem(row, item);
      changed = true;
    }
    if (item->text() != text) {
      item->setText(text);
      changed = true;
    }
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    if (item->checkState() != state) {
      item->setCheckState(state);
      changed = true;
    }
  }
  // A repaint happens only on a change, because the box text is built from the check states.
  if (changed) update();
}

QString CheckComboBox::checkedText() const {
  QStringList checked;
  for (int row = 0; row < model_->rowCount(); ++row)
    if (model_->item(row)->checkState() == Qt::Checked) checked << model_->item(row)->text();
  return checked.join(QStringLiteral("; "));
}

bool CheckComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (index.isValid()) emit itemClicked(index.row());
    // The release is consumed even when it falls off an item, so it never reaches the view's own
    // handling.
    return true; // the list stays open for the next item
  }
  return QComboBox::eventFilter(watched, event);
}

void CheckComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The box shows the joined ticked texts instead of the current item, with no icon.
  option.currentText = checkedText();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace pcr1::ui
