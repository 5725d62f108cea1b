#pragma once

// The printer language as a list of commands: a prefix ('^' or '~'), a two-character name and
// the text up to the next prefix. Line ends are not part of any command (the printer ignores
// them too). A font command keeps its font letter in its name ("A0", "AD").

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::labels {

struct PrinterCommand {
  char prefix = '^';
  std::string name;   // upper case, two characters
  std::string params; // as sent, without line ends; binary data for a binary download
  std::size_t offset = 0;

  std::string label() const { return std::string(1, prefix) + name; }
};

// Splits the stream. Raises LabelRenderError for a command cut short (a prefix without its
// name) and for a binary download whose data the stream does not hold.
std::vector<PrinterCommand> SplitPrinterCommands(std::string_view stream);

// The comma-separated parameters of a command, empty ones kept.
std::vector<std::string_view> SplitParams(std::string_view params, std::size_t limit = 0);

// A whole-number parameter: `fallback` when empty; clamped to [min, max]; a text that is not a
// number raises LabelRenderError naming the command.
int NumberParam(const PrinterCommand& command, std::string_view text, int fallback, int min, int max);
double DecimalParam(const PrinterCommand& command, std::string_view text, double fallback, double min, double max);
// The first character of a parameter, upper-cased, or `fallback` when empty.
char LetterParam(std::string_view text, char fallback);

} // namespace pcr1::labels
