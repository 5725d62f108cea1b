#include "ui/ControlWidgets.h"

#include "ui/CheckComboBox.h"
#include "ui/TNumEdit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pcr1::ui {

namespace {

using station::Control;
using station::ControlKind;

QString qs(const std::string& s) { return QString::fromStdString(s); }

QColor qc(station::Color c) { return QColor(c.r, c.g, c.b); }

// The message lines are centred, the operator's one also wrapped; every other label reads
// from the top left, as designed.
bool isMessageLine(const std::string& name) { return name == "lblMensagem" || name == "lblMensagemTecnica"; }

QLabel* newLabel(QWidget* parent, QFrame::Shape shape, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText); // captions carry database values
  label->setFrameStyle(shape | QFrame::Raised);
  label->setAlignment(alignment);
  return label;
}

// A field shows what the station says it holds: nothing may change its text behind the
// station's back (no paste, no drop, no input method, no editing menu).
void sealField(QWidget* field) {
  field->setAttribute(Qt::WA_InputMethodEnabled, false);
  field->setContextMenuPolicy(Qt::NoContextMenu);
  field->setAcceptDrops(false);
}

QLineEdit* newLineEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setDragEnabled(false);
  sealField(edit);
  return edit;
}

QTableWidget* newTable(QWidget* parent) {
  auto* grid = new QTableWidget(parent);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setSortingEnabled(false);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionsMovable(false);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setWordWrap(false);
  return grid;
}

// A grid with a caption shows it as a band over its column titles: the control's widget is
// then a box holding the band and the table, which carries the control's name as well.
QWidget* newGrid(const Control& control, QWidget* parent) {
  if (control.caption.empty()) return newTable(parent);
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QLabel* band = newLabel(box, QFrame::Panel, Qt::AlignCenter);
  band->setObjectName(qs(control.name) + QStringLiteral("Banda"));
  band->setText(qs(control.caption));
  QFont bold = band->font();
  bold.setBold(true);
  band->setFont(bold);
  band->setMargin(3);
  // The band keeps the title colour whatever the grid is painted with.
  QPalette palette = band->palette();
  palette.setColor(QPalette::Window, qc(station::clBtnFace));
  palette.setColor(QPalette::WindowText, qc(station::clBlack));
  band->setPalette(palette);
  band->setAutoFillBackground(true);
  layout->addWidget(band);
  QTableWidget* table = newTable(box);
  table->setObjectName(qs(control.name));
  table->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(table);
  return box;
}

QTableWidget* tableOf(QWidget* widget) {
  if (auto* table = qobject_cast<QTableWidget*>(widget)) return table;
  return widget->findChild<QTableWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// Background and text colours for every role a widget of any kind paints with. A disabled
// panel leaves its fields painted as they are; only a disabled button greys its text.
void paintColours(QWidget* widget, station::Color background, station::Color text, DrawnState& drawn) {
  if (drawn.coloured && drawn.color == background && drawn.fontColor == text) return;
  QPalette palette = widget->palette();
  for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) palette.setColor(role, qc(background));
  const bool button = qobject_cast<QAbstractButton*>(widget) != nullptr;
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    if (button) {
      palette.setColor(QPalette::Active, role, qc(text));
      palette.setColor(QPalette::Inactive, role, qc(text));
    } else {
      palette.setColor(role, qc(text));
    }
  }
  widget->setPalette(palette);
  drawn.coloured = true;
  drawn.color = background;
  drawn.fontColor = text;
}

// Captions and shown values are as wide as designed; a text too wide for the platform's font is
// drawn condensed, then smaller, rather than cut. `room` is what the widget's frame and
// margins take from the width.
QFont fittedToWidth(QFont font, const QString& text, int width, int room) {
  constexpr int kSmallestPixels = 8;
  if (text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) + room <= width) return font;
  font.setStretch(QFont::Condensed);
  while (QFontMetrics(font).horizontalAdvance(text) + room > width && font.pixelSize() > kSmallestPixels)
    font.setPixelSize(font.pixelSize() - 1);
  return font;
}

// The toolbar buttons, the captions on one line and the values a field only shows fit their
// box. A field the operator types in scrolls instead; a wrapped caption and the message lines
// (whose text can be of any length) keep their size.
QFont fittedFont(QWidget* widget, const Control& c, const QFont& font) {
  constexpr int kButtonRoom = 6;
  constexpr int kLabelRoom = 4;
  constexpr int kEditRoom = 10; // the frame and the text margins on both sides
  if (qobject_cast<QToolButton*>(widget) != nullptr)
    return fittedToWidth(font, qs(c.caption), c.rect.width, kButtonRoom);
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->wordWrap() && !isMessageLine(c.name))
    return fittedToWidth(font, qs(c.caption), c.rect.width, kLabelRoom + 2 * label->frameWidth());
  if (c.kind == ControlKind::Edit || c.kind == ControlKind::DateEdit) {
    const auto& e = static_cast<const station::Edit&>(c);
    if (e.readOnly) return fittedToWidth(font, qs(e.text), c.rect.width, kEditRoom);
  }
  return font;
}

void drawFont(QWidget* widget, const Control& c) {
  QFont font = widget->font();
  font.setPixelSize(c.fontPixels);
  font.setBold(c.bold);
  font.setStretch(QFont::AnyStretch);
  font = fittedFont(widget, c, font);
  if (widget->font() != font) widget->setFont(font);
}

void drawEdit(QLineEdit* edit, const station::Edit& e) {
  const QString text = qs(e.text);
  if (edit->text() != text) edit->setText(text);
  if (edit->isReadOnly() != e.readOnly) edit->setReadOnly(e.readOnly);
  if (e.selLength > 0) {
    if (edit->selectionStart() != e.selStart || edit->selectionLength() != e.selLength)
      edit->setSelection(e.selStart, e.selLength);
  } else if (edit->hasSelectedText() || edit->cursorPosition() != e.selStart) {
    edit->deselect();
    edit->setCursorPosition(e.selStart);
  }
}

void drawLookup(QComboBox* combo, const station::LookupList& list, DrawnState& drawn) {
  if (!drawn.rowsDrawn || drawn.fields != list.fields || drawn.listField != list.listField || drawn.rows != list.rows) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(list.rows.size()));
    for (std::size_t row = 0; row < list.rows.size(); ++row) texts << qs(list.value(row, list.listField).asText());
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(texts);
    drawn.rowsDrawn = true;
    drawn.fields = list.fields;
    drawn.listField = list.listField;
    drawn.rows = list.rows;
  }
  const int row = list.rowOfKey(list.selectedKey);
  if (combo->currentIndex() != row) {
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(row);
  }
  // An open list follows the station's choice as the arrow keys move it.
  QAbstractItemView* view = combo->view();
  if (view->isVisible() && view->currentIndex().row() != row)
    view->setCurrentIndex(combo->model()->index(row, combo->modelColumn()));
}

void drawCheckList(CheckComboBox* combo, const station::CheckList& list) {
  std::vector<std::pair<QString, bool>> items;
  items.reserve(list.items.size());
  for (const auto& item : list.items) items.emplace_back(qs(item.text), item.checked);
  combo->setItems(items);
  // The open list shows the station's cursor (the incremental search moves it).
  QAbstractItemView* view = combo->view();
  const int row = list.itemIndex;
  if (view->isVisible() && row >= 0 && row < combo->count() && view->currentIndex().row() != row) {
    const QModelIndex index = combo->model()->index(row, combo->modelColumn());
    view->setCurrentIndex(index);
    view->scrollTo(index);
  }
}

void drawMemo(QPlainTextEdit* memo, const station::Memo& m) {
  QStringList lines;
  for (const auto& line : m.lines) lines << qs(line);
  const QString text = lines.join(u'\n');
  if (memo->toPlainText() != text) memo->setPlainText(text);
}

void drawGrid(QTableWidget* table, const station::Grid& grid, DrawnState& drawn) {
  std::vector<std::string> captions;
  for (const auto& column : grid.columns) captions.push_back(column.caption);
  if (!drawn.rowsDrawn || drawn.fields != captions) {
    QStringList labels;
    for (const auto& caption : captions) labels << qs(caption);
    table->setColumnCount(static_cast<int>(captions.size()));
    table->setHorizontalHeaderLabels(labels);
    drawn.fields = captions;
    drawn.rowsDrawn = false;
  }
  const auto preenche = [&](int r) {
    const auto& values = grid.rows[static_cast<std::size_t>(r)];
    for (int col = 0; col < table->columnCount(); ++col) {
      const QString text = static_cast<std::size_t>(col) < values.size()
                               ? qs(values[static_cast<std::size_t>(col)].asText())
                               : QString();
      QTableWidgetItem* item = table->item(r, col);
      if (item == nullptr)
        table->setItem(r, col, new QTableWidgetItem(text));
      else if (item->text() != text)
        item->setText(text);
    }
  };
  // A day's grid changes by a few rows at the top with each animal: only those are drawn again,
  // so the refresh costs the same at the first animal and at the ten-thousandth.
  if (drawn.rowsDrawn && drawn.gridVersao == grid.versao) return;
  if (drawn.rowsDrawn && drawn.gridVersao + 1 == grid.versao && !grid.todas) {
    table->model()->removeRows(0, static_cast<int>(grid.removidasNoTopo));
    table->model()->insertRows(0, static_cast<int>(grid.inseridasNoTopo));
    for (int r = 0; r < static_cast<int>(grid.inseridasNoTopo); ++r) preenche(r);
  } else {
    table->setRowCount(static_cast<int>(grid.rows.size()));
    for (int r = 0; r < table->rowCount(); ++r) preenche(r);
  }
  table->resizeColumnsToContents();
  drawn.rowsDrawn = true;
  drawn.gridVersao = grid.versao;
}

} // namespace

QWidget* createControlWidget(const Control& control, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.kind) {
  case ControlKind::Panel: {
    // A panel's caption (a notice over a field, the leather label's) wraps within the panel.
    QLabel* label = newLabel(parent, QFrame::Panel, Qt::AlignCenter);
    label->setWordWrap(true);
    widget = label;
    break;
  }
  case ControlKind::Legend: widget = newLabel(parent, QFrame::Panel, Qt::AlignCenter); break;
  case ControlKind::Label: {
    const bool message = isMessageLine(control.name);
    QLabel* label = newLabel(parent, QFrame::NoFrame, message ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(control.name == "lblMensagem");
    widget = label;
    break;
  }
  case ControlKind::Edit: widget = newLineEdit(parent); break;
  case ControlKind::DateEdit: {
    QLineEdit* edit = newLineEdit(parent);
    edit->setReadOnly(true);
    widget = edit;
    break;
  }
  case ControlKind::NumEdit: {
    auto* edit = new TNumEdit(parent);
    edit->setDecimals(0);
    edit->setShowSeparator(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setDragEnabled(false);
    sealField(edit);
    widget = edit;
    break;
  }
  case ControlKind::Button:
    if (parent != nullptr && parent->objectName() == QLatin1String("ToolBar1")) {
      // Flat, as the toolbar's exit button.
      auto* button = new QToolButton(parent);
      button->setAutoRaise(true);
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      widget = button;
    } else {
      auto* button = new QPushButton(parent);
      button->setAutoDefault(false);
      widget = button;
    }
    break;
  case ControlKind::Light: {
    auto* light = new QFrame(parent);
    light->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    widget = light;
    break;
  }
  case ControlKind::Lookup: {
    auto* combo = new QComboBox(parent);
    sealField(combo);
    widget = combo;
    break;
  }
  case ControlKind::CheckList: {
    auto* combo = new CheckComboBox(parent);
    sealField(combo);
    widget = combo;
    break;
  }
  case ControlKind::Memo: {
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setContextMenuPolicy(Qt::NoContextMenu);
    widget = memo;
    break;
  }
  case ControlKind::Grid: widget = newGrid(control, parent); break;
  case ControlKind::Separator: widget = new QFrame(parent); break;
  }
  widget->setObjectName(qs(control.name));
  // A separator is only room between toolbar controls.
  widget->setAutoFillBackground(control.kind != ControlKind::Separator);
  // The station moves the focus; the mouse may put it on a field, never on anything else.
  widget->setFocusPolicy(control.editable() ? Qt::ClickFocus : Qt::NoFocus);
  return widget;
}

void drawControl(const Control& c, const station::Rect& origin, bool place, QWidget* widget, DrawnState& drawn) {
  if (place) {
    const QRect geometry(c.rect.left - origin.left, c.rect.top - origin.top, c.rect.width, c.rect.height);
    if (widget->geometry() != geometry) widget->setGeometry(geometry);
  }
  if (widget->isHidden() == c.visible) widget->setVisible(c.visible);
  if (widget->testAttribute(Qt::WA_Disabled) == c.enabled) widget->setEnabled(c.enabled);
  paintColours(widget, c.color, c.fontColor, drawn);
  drawFont(widget, c);
  const QString hint = qs(c.hint);
  if (widget->toolTip() != hint) widget->setToolTip(hint);

  switch (c.kind) {
  case ControlKind::Edit:
  case ControlKind::DateEdit:
  case ControlKind::NumEdit:
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) drawEdit(edit, static_cast<const station::Edit&>(c));
    return;
  case ControlKind::Lookup:
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      drawLookup(combo, static_cast<const station::LookupList&>(c), drawn);
    return;
  case ControlKind::CheckList:
    if (auto* combo = qobject_cast<CheckComboBox*>(widget))
      drawCheckList(combo, static_cast<const station::CheckList&>(c));
    return;
  case ControlKind::Memo:
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) drawMemo(memo, static_cast<const station::Memo&>(c));
    return;
  case ControlKind::Grid:
    if (auto* table = tableOf(widget)) drawGrid(table, static_cast<const station::Grid&>(c), drawn);
    return;
  default: break;
  }
  const QString caption = qs(c.caption);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text() != caption) label->setText(caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    if (button->text() != caption) button->setText(caption);
  }
}

} // namespace pcr1::ui
