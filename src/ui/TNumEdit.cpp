#include "ui/TNumEdit.h"

#include "ui/FormatSettings.h"
#include "ui/SystemSound.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace pcr1::ui {

namespace {

constexpr QChar Backspace{u'\b'};
constexpr QChar CtrlC{u'\x03'};
constexpr QChar CtrlV{u'\x16'};
constexpr QChar CtrlX{u'\x18'};
// QLineEdit's own spacing between its contents rectangle and its line of text.
constexpr int LineEditHorizontalMargin = 2;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isClipboardKey(QChar c) { return c == CtrlC || c == CtrlV || c == CtrlX; }

// The character a key types, as the field's rules see it. Keys that type nothing (navigation,
// Delete, function keys, Alt combinations) are not characters; neither are Enter, Escape and
// Tab, which move between fields or answer dialogs and are left to the field and its window.
bool typedCharacter(const QKeyEvent* event, QChar& key) {
  if (event->key() == Qt::Key_Backspace) {
    key = Backspace;
    return true;
  }
  if (event->matches(QKeySequence::Copy)) {
    key = CtrlC;
    return true;
  }
  if (event->matches(QKeySequence::Paste)) {
    key = CtrlV;
    return true;
  }
  if (event->matches(QKeySequence::Cut)) {
    key = CtrlX;
    return true;
  }
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Escape:
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
  case Qt::Key_Delete: return false;
  default: break;
  }
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers & Qt::AltModifier) return false;
  if (modifiers & Qt::ControlModifier) {
    // Ctrl+letter types a control character, which the field refuses like any other.
    if (event->key() < Qt::Key_A || event->key() > Qt::Key_Z) return false;
    key = QChar(static_cast<char16_t>(event->key() - Qt::Key_A + 1));
    return true;
  }
  if (event->text().isEmpty()) return false;
  key = event->text().at(0);
  return true;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) { QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter); }

TNumEdit::~TNumEdit() = default;

long double TNumEdit::ValueFromText(const QString& text) {
  std::string number = "0";
  bool separatorSeen = false;
  for (const QChar c : text) {
    if (isAsciiDigit(c)) {
      number.push_back(static_cast<char>(c.unicode()));
    } else if (c == DecimalSeparator && !separatorSeen) {
      number.push_back('.');
      separatorSeen = true;
    }
  }
  long double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  if (number != "0" && text.startsWith(u'-')) value = -value;
  return value;
}

QString TNumEdit::FormatFixed(long double value, int decimals) {
  // Through double: fmt prints doubles exactly and without the C locale, and no field of the
  // module comes near double's 15 significant digits. Negative zero prints as zero.
  const double shown = value == 0 ? 0.0 : static_cast<double>(value);
  QString text = QString::fromStdString(fmt::format("{:.{}f}", shown, decimals));
  // Nor does a negative value that rounds to zero ("-0,00" would read back as zero).
  if (text.startsWith(u'-') && std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
    text.remove(0, 1);
  text.replace(u'.', DecimalSeparator);
  return text;
}

QString TNumEdit::FormatNumber(long double value, int decimals) {
  QString text = FormatFixed(value, decimals);
  const bool negative = text.startsWith(u'-');
  if (negative) text.remove(0, 1);
  const qsizetype separator = text.indexOf(DecimalSeparator);
  QString integral = separator < 0 ? text : text.left(separator);
  const QString fraction = separator < 0 ? QString() : text.mid(separator);
  for (qsizetype at = integral.size() - 3; at > 0; at -= 3) integral.insert(at, ThousandSeparator);
  return (negative ? QStringLiteral("-") : QString()) + integral + fraction;
}

long double TNumEdit::value() const {
  // A field still showing its own name (a placeholder) holds no number.
  if (!objectName().isEmpty() && text() == objectName()) return 0;
  return ValueFromText(text());
}

void TNumEdit::setValue(long double value) {
  setText(FormatFixed(value, FDecimals));
  if (hasFocus()) selectAll();
  update();
}

void TNumEdit::setDecimals(int decimals) {
  FDecimals = std::clamp(decimals, 0, 255);
  setValue(value());
}

void TNumEdit::setShowSeparator(bool show) {
  if (show == FShowSeparator) return;
  FShowSeparator = show;
  update();
}

void TNumEdit::setAlignment(Qt::Alignment alignment) {
  if (alignment == this->alignment()) return;
  QLineEdit::setAlignment(alignment);
  if (hasFocus()) selectAll();
}

QString TNumEdit::paintedText() const {
  return FShowSeparator ? FormatNumber(value(), FDecimals) : FormatFixed(value(), FDecimals);
}

int TNumEdit::caretPosition() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

bool TNumEdit::allSelected() const { return selectedText().size() == text().size(); }

void TNumEdit::keyPressEvent(QKeyEvent* event) {
  QChar key;
  if (isReadOnly() || !typedCharacter(event, key)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  if (FilterKey(key)) return;
  if (key == u'-' && ToggleSign()) return;
  if (key == DecimalSeparator && HandleDecimalSeparator()) return;
  if (LimitDecimals(key)) return;
  if (key == Backspace || isClipboardKey(key)) {
    QLineEdit::keyPressEvent(event);
    if (key == CtrlV && !fitsWidth(text())) {
      undo();
      systemBeep();
    }
    return;
  }
  typeCharacter(key);
}

bool TNumEdit::FilterKey(QChar& key) {
  if (key == u',' || key == u'.') key = DecimalSeparator;
  const bool allowed =
      isAsciiDigit(key) || key == u'-' || key == DecimalSeparator || key == Backspace || isClipboardKey(key);
  // The minus sign of a negative value stays first.
  const bool beforeMinus = value() < 0 && cursorPosition() == 0 && !hasSelectedText() && key != u'-';
  const bool separatorNotWanted = key == DecimalSeparator && FDecimals == 0;
  if (allowed && !beforeMinus && !separatorNotWanted) return false;
  systemBeep();
  return true;
}

bool TNumEdit::ToggleSign() {
  // With everything selected the "-" simply replaces the text.
  if (allSelected()) return false;
  const long double current = value();
  if (current == 0) return true;
  const int caret = caretPosition();
  if (current > 0) {
    setText(QStringLiteral("-") + text());
    setCursorPosition(caret + 1);
  } else {
    setText(text().mid(1));
    setCursorPosition(std::max(caret - 1, 0));
  }
  return true;
}

bool TNumEdit::HandleDecimalSeparator() {
  if (allSelected()) return false;
  const qsizetype separator = text().indexOf(DecimalSeparator);
  if (separator >= 0) {
    setCursorPosition(static_cast<int>(separator) + 1);
    return true;
  }
  // The digits after the new separator may not be more than the decimals.
  const int caret = caretPosition();
  if (text().size() - caret > FDecimals) {
    setText(text().left(caret + FDecimals));
    setCursorPosition(caret);
  }
  return false;
}

bool TNumEdit::LimitDecimals(QChar key) {
  // Only a typed digit lengthens the decimal part; Backspace and the clipboard keys go through.
  if (!isAsciiDigit(key) || hasSelectedText()) return false;
  const qsizetype separator = text().indexOf(DecimalSeparator);
  const int caret = cursorPosition();
  if (separator < 0 || caret <= separator || text().size() - separator - 1 < FDecimals) return false;
  if (caret < text().size()) {
    // The typed digit takes the place of the last one.
    setText(text().left(text().size() - 1));
    setCursorPosition(caret);
    return false;
  }
  systemBeep();
  return true;
}

void TNumEdit::typeCharacter(QChar key) {
  QString next = text();
  next.replace(caretPosition(), selectedText().size(), key);
  // The field does not scroll: typing stops at its visible width.
  if (!fitsWidth(next)) {
    systemBeep();
    return;
  }
  insert(QString(key));
}

QRect TNumEdit::textLineRect() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  const QRect contents =
      style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
  const int lineHeight = fontMetrics().height();
  const int top = contents.y() + (contents.height() - lineHeight + 1) / 2;
  return QRect(contents.x() + LineEditHorizontalMargin, top, contents.width() - 2 * LineEditHorizontalMargin,
               lineHeight);
}

bool TNumEdit::fitsWidth(const QString& text) const {
  // One pixel stays free for the caret.
  return fontMetrics().horizontalAdvance(text) < textLineRect().width();
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
  // Coming back to an active window is not entering the field again.
  const bool entering = !entered_;
  if (entering) {
    entered_ = true;
    setText(FormatFixed(value(), FDecimals));
  }
  QLineEdit::focusInEvent(event);
  if (entering) {
    selectAll();
    selectAllOnRelease_ = event->reason() == Qt::MouseFocusReason;
  }
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
  // Another window or a popup taking the keyboard is not leaving the field; a field that is
  // hidden or disabled cannot keep the focus.
  const bool leaving = entered_ && event->reason() != Qt::ActiveWindowFocusReason &&
                       event->reason() != Qt::PopupFocusReason && isVisible() && isEnabled();
  if (leaving && !ValidateRange()) return;
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) entered_ = false;
  QLineEdit::focusOutEvent(event);
  update();
}

bool TNumEdit::ValidateRange() {
  const long double current = value();
  if ((FMinValue == 0 && FMaxValue == 0) || (FMinValue <= current && current <= FMaxValue)) return true;
  if (OnOutOfRange)
    OnOutOfRange(*this);
  else
    systemBeep();
  selectAll();
  setFocus(Qt::OtherFocusReason);
  selectAll();
  return false;
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (selectAllOnRelease_) {
    selectAllOnRelease_ = false;
    selectAll();
  }
}

void TNumEdit::paintEvent(QPaintEvent* event) {
  if (hasFocus()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), palette().brush(backgroundRole()));
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
  const QRect line = textLineRect();
  painter.setClipRect(line);
  painter.setFont(font());
  painter.setPen(isEnabled() ? palette().color(QPalette::Text)
                             : QApplication::palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(line, static_cast<int>(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, paintedText());
}

} // namespace pcr1::ui
