#pragma once

// The plant's + - and || bind equally and read left to right; each engine needs some of them
// written as calls (dates plus days, text joined with NULL as nothing). A chain is a run of
// operands joined by those operators at one level of a statement, ended by whatever binds
// looser (a comparison, a comma, AND, a clause keyword).

#include "database/engine/SqlTokens.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::engine {

struct ChainOperators {
  bool additive = false;      // + and - are chain operators
  bool concatenation = false; // || is a chain operator
};

// Gets the operands as written (their inner groups already rewritten) and the operators between
// them; operands.size() == operators.size() + 1.
using ChainWriter = std::function<std::string(const std::vector<std::string>& operands,
                                              const std::vector<std::string_view>& operators)>;

// The text with every chain written by `writer`; `changed` tells whether any was.
std::string rewriteOperatorChains(const std::vector<SqlToken>& tokens, ChainOperators which, const ChainWriter& writer,
                                  bool& changed);

} // namespace pcr1::database::engine
