#pragma once

#include "database/FieldType.h"
#include "database/Value.h"

namespace pcr1::database::sqlite {

// The connection's column type mapping, from a declared type such as "NUMBER(10)",
// "NUMBER(12,2)", "VARCHAR2(60)", "DATE" or "CLOB". Unknown for no or an unrecognised type.
FieldType fieldTypeOfDeclaration(const char* declared);

// A stored value read as its field type: integers of integer fields, floats of float fields,
// date-times of date fields, text of text fields. A value that does not convert is kept as is.
Value valueForField(const Value& stored, FieldType type);

} // namespace pcr1::database::sqlite
