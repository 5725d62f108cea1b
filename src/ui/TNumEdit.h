#pragma once

#include <QLineEdit>

#include <functional>

namespace pcr1::ui {

// A single-line field for numbers. While focused it shows the plain number and lets through only
// the keys a number needs; unfocused it paints the value with a fixed number of decimals and,
// optionally, thousands separators; on leaving it can hold the focus until the value is in range.
class TNumEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TNumEdit(QWidget* parent = nullptr);
  ~TNumEdit() override;

  long double value() const;
  void setValue(long double value);

  int decimals() const { return FDecimals; }
  void setDecimals(int decimals);

  bool showSeparator() const { return FShowSeparator; }
  void setShowSeparator(bool show);

  // Hides QLineEdit's: the focused field also reselects its text.
  void setAlignment(Qt::Alignment alignment);

  long double minValue() const { return FMinValue; }
  void setMinValue(long double value) { FMinValue = value; }
  long double maxValue() const { return FMaxValue; }
  void setMaxValue(long double value) { FMaxValue = value; }

  // Called when the value is out of range on leaving; without it the field beeps.
  std::function<void(TNumEdit&)> OnOutOfRange;

  // The text painted while the field does not have the focus.
  QString paintedText() const;

  // The number in a text: its digits and its first decimal separator, everything else skipped,
  // negative when the text starts with "-".
  static long double ValueFromText(const QString& text);
  // Fixed-point text with the module's decimal separator and no thousands separators.
  static QString FormatFixed(long double value, int decimals);
  // As FormatFixed, with thousands separators.
  static QString FormatNumber(long double value, int decimals);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  bool FilterKey(QChar& key);
  bool ToggleSign();
  bool HandleDecimalSeparator();
  bool LimitDecimals(QChar key);
  bool ValidateRange();
  // Where QLineEdit itself draws its line of text, so the painted value does not jump on focus.
  QRect textLineRect() const;
  bool fitsWidth(const QString& text) const;
  void typeCharacter(QChar key);
  int caretPosition() const;
  bool allSelected() const;

  int FDecimals = 2;
  bool FShowSeparator = true;
  long double FMinValue = 0;
  long double FMaxValue = 0;
  // Focus came with a click: that click, once finished, selects everything.
  bool selectAllOnRelease_ = false;
  // The field was entered; only then does leaving it check the range.
  bool entered_ = false;
};

} // namespace pcr1::ui
