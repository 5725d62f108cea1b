#pragma once

// The vocabulary both search dialogs share: their styles, the case options, the comparison list,
// the markers that find the slots of the statement, and how a dialog ended.

#include <array>
#include <cstdint>
#include <string_view>

namespace pcr1::database::search {

enum class pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The case options, in the order of their radio buttons; "&Maiúsculas" is checked by default.
enum class OpcaoCaixa { Maiusculas, Minusculas, Identico };
inline constexpr std::array<std::string_view, 3> kCaptionsCaixa = {"&Maiúsculas", "Mi&núsculas", "&Idêntico"};

// The second drop-down; DefaultOperator counts from 1 in this order.
inline constexpr std::array<std::string_view, 9> kComparacoes = {"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                                 "<=",       ">",          ">=",       "<>"};

inline constexpr std::string_view kMarcadorWhere = "/* Clausula WHERE */";
inline constexpr std::string_view kMarcadorOrderBy = "/* Clausula ORDER BY */";

inline constexpr std::string_view kCaptionPesquisa = "Pesquisa ";

enum class Decisao { Nenhuma, Ok, Cancela };

struct Cor {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(Cor, Cor) = default;
  // A desktop colour value: red in the low byte, blue in the third.
  static constexpr Cor fromTColor(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
            static_cast<std::uint8_t>((v >> 16) & 0xFF)};
  }
};

inline constexpr Cor clBlack{0, 0, 0};
inline constexpr Cor clWhite{255, 255, 255};
inline constexpr Cor clRed{255, 0, 0};
// The current row of the multi-select grid.
inline constexpr Cor kCorLinhaSelecionada = Cor::fromTColor(6956042);

} // namespace pcr1::database::search
