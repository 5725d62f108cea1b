/*
 * Helpers for the control states: the selection in an edit, column and key lookups in a list
 * field, and the check list's query.
 */
#include "station/Controls.h"

#include <algorithm>
#include <cctype>

namespace pcr1::station {

namespace {
// Counts UTF-8 characters by skipping continuation bytes, so "ação" (six bytes) counts four.
int characters(const std::string& s) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}
} // namespace

void Edit::selectAll() {
  selStart = 0;
  selLength = characters(text);
}

// ASCII case-insensitive; the first matching column wins, and the result is -1 when none matches.
int LookupList::fieldIndex(const std::string& field) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (f.size() == field.size() && std::equal(f.begin(), f.end(), field.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return static_cast<int>(i);
  }
  return -1;
}

// An unknown column or a row out of range yields a shared null value instead of an error.
const database::Value& LookupList::value(std::size_t row, const std::string& field) const {
  static const database::Value null;
  const int i = fieldIndex(field);
  if (i < 0 || row >= rows.size()) return null;
  return rows[row][static_cast<std::size_t>(i)];
}

int LookupList::rowOfKey(const database::Value& key) const {
  // A null key never matches, so no selection gives -1.
  if (key.isNull()) return -1;
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (value(r, keyField) == key) return static_cast<int>(r);
  return -1;
}

std::string LookupList::selectedText() const {
  const int r = rowOfKey(selectedKey);
  // Empty when nothing is selected or the key is no longer among the rows.
  return r < 0 ? std::string() : value(static_cast<std::size_t>(r), listField).asText();
}

bool CheckList::anyChecked() const {
  return std::any_of(items.begin(), items.end(), [](const Item& i) { return i.checked; });
}

} // namespace pcr1::station
