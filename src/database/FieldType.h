#pragma once

namespace pcr1::database {

// How a result column is read, decided from the column's declared type as the connection's
// type mapping says (NUMBER(p,s) with a scale: Float; NUMBER(p) by precision: 8/16/32/64-bit
// integer; DATE: DateTime; character and large text: Text). A computed column without a
// declared type takes the kind of the value it holds.
enum class FieldType { Unknown, Int8, Int16, Int32, Int64, Float, Text, DateTime };

inline bool isIntegerField(FieldType t) {
  return t == FieldType::Int8 || t == FieldType::Int16 || t == FieldType::Int32 || t == FieldType::Int64;
}
inline bool isNumericField(FieldType t) { return isIntegerField(t) || t == FieldType::Float; }

} // namespace pcr1::database
