#pragma once

// Identifiers of the server's built-in types (pg_type.oid): fixed across server versions.

#include <libpq-fe.h>

namespace pcr1::database::postgres::tipo {

inline constexpr Oid kDesconhecido = 0, kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
                     kOid = 26, kFloat4 = 700, kFloat8 = 701, kVarchar = 1043, kDate = 1082, kTimestamp = 1114,
                     kTimestampTz = 1184, kBit = 1560, kVarbit = 1562, kNumeric = 1700, kVoid = 2278;

} // namespace pcr1::database::postgres::tipo
