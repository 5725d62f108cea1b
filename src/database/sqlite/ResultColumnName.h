#pragma once

#include <string>
#include <string_view>

namespace pcr1::database::sqlite {

// The name a result column has on the plant's engine: a name written in double quotes in the
// statement keeps its case, any other name (unquoted aliases and column names, expressions) is
// upper case. Layouts and placeholders stored for that engine ("as brinco" with <<BRINCO>>)
// depend on it.
std::string resultColumnName(std::string_view name, std::string_view sql);

} // namespace pcr1::database::sqlite
