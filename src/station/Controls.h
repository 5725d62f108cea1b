#pragma once

// The state of the station window's controls. The form's rules read and write these; the
// views (Qt or headless) only draw them and report events back by the controls' names.

#include "database/Value.h"
#include "station/Color.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

namespace pcr1::station {

enum class ControlKind {
  Panel,
  Legend,
  Label,
  Edit,
  DateEdit,
  NumEdit,
  Button,
  Light,
  Lookup,
  CheckList,
  Memo,
  Grid,
  Separator
};

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// Geometry is in window client coordinates, whatever the parent.
struct Control {
  std::string name;
  ControlKind kind = ControlKind::Panel;
  std::string parent; // empty: the window itself
  Rect rect;
  bool visible = true;
  bool enabled = true;
  Color color = clBtnFace;
  Color fontColor = clBlack;
  int fontPixels = 11;
  bool bold = false;
  std::string caption;
  std::string hint;
  int tag = -1;
  // Edits take the keyboard (key preview goes off while they have the focus).
  bool editable() const {
    return kind == ControlKind::Edit || kind == ControlKind::Lookup || kind == ControlKind::CheckList ||
           kind == ControlKind::NumEdit;
  }
};

struct Edit : Control {
  std::string text;
  bool readOnly = false;
  bool upperCase = false;
  int maxLength = 0; // characters; 0 = unlimited
  int selStart = 0;  // caret, in characters
  int selLength = 0;
  void selectAll();
};

// A list field: rows of a statement, a key column and a displayed column.
struct LookupList : Control {
  std::vector<std::string> fields;
  std::vector<std::vector<database::Value>> rows;
  std::string keyField, listField;
  database::Value selectedKey; // null: no selection
  bool droppedDown = false;
  std::string searchText; // incremental search
  int fieldIndex(const std::string& field) const;
  const database::Value& value(std::size_t row, const std::string& field) const;
  int rowOfKey(const database::Value& key) const; // -1 when absent
  std::string selectedText() const;
};

struct CheckList : Control {
  struct Item {
    std::string text;
    bool checked = false;
  };
  std::vector<Item> items;
  bool droppedDown = false;
  int itemIndex = -1; // the item under the list's cursor, which the incremental search moves; -1: none
  bool anyChecked() const;
};

struct Memo : Control {
  std::vector<std::string> lines;
};

struct Grid : Control {
  struct Column {
    std::string field, caption;
  };
  std::vector<Column> columns;
  std::deque<std::vector<database::Value>> rows; // in column order
  // Every change of the rows counts one. The last one either replaced them all or only some at
  // the top, so a view that drew the one before redraws only those.
  std::uint64_t versao = 0;
  bool todas = true;
  std::size_t removidasNoTopo = 0, inseridasNoTopo = 0;

  void substitui(std::deque<std::vector<database::Value>> novas) {
    rows = std::move(novas);
    ++versao;
    todas = true;
  }
  void trocaNoTopo(std::size_t removidas, std::deque<std::vector<database::Value>> novas) {
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(removidas));
    inseridasNoTopo = novas.size();
    removidasNoTopo = removidas;
    rows.insert(rows.begin(), std::make_move_iterator(novas.begin()), std::make_move_iterator(novas.end()));
    ++versao;
    todas = false;
  }
};

struct Timer {
  std::string name;
  int interval = 0;
  bool enabled = false;
};

} // namespace pcr1::station
