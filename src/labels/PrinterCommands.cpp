/*
 * Turns a printer-language byte stream into PrinterCommand records and reads their parameters.
 * SplitPrinterCommands walks the stream once: it skips text before the first prefix and reads a
 * two-character name. It then takes the text up to the next prefix as parameters, except for a ~DY
 * binary download, whose declared byte count decides where the command ends. SplitParams and the
 * Number, Decimal and Letter readers then work on a command's params, and malformed numbers raise
 * LabelRenderError with the command's label and stream offset.
 */
#include "labels/PrinterCommands.h"

#include "labels/LabelRenderError.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pcr1::labels {

namespace {

bool isPrefix(char c) { return c == '^' || c == '~'; }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A binary download carries its byte count in its fourth parameter and the bytes after the
// fifth comma: they may hold anything, prefixes included.
bool binaryDownload(std::string_view stream, std::size_t start, std::size_t& dataStart, std::size_t& count) {
  // fields[n] is where parameter n starts: fields[0] is the name's end, and each of the first four
  // commas opens the next one.
  std::size_t commas = 0, i = start;
  std::size_t fields[5] = {};
  fields[0] = start;
  // A prefix before the fifth comma ends the search, so a short download is split as an ordinary
  // command.
  while (i < stream.size() && commas < 5 && !isPrefix(stream[i])) {
    if (stream[i] == ',') {
      ++commas;
      if (commas < 5) fields[commas] = i + 1;
    }
    ++i;
  }
  if (commas < 5) return false;
  const auto field = [&](int n) {
    const std::size_t from = fields[n];
    const std::size_t to = stream.find(',', from);
    return trimmed(stream.substr(from, to - from));
  };
  const std::string_view format = field(1);
  // The second parameter must start with B or C (either case) for the data to count as binary.
  if (format.empty() || (upper(format[0]) != 'B' && upper(format[0]) != 'C')) return false;
  const std::string_view total = field(3);
  unsigned long long n = 0;
  const auto [end, ec] = std::from_chars(total.data(), total.data() + total.size(), n);
  if (ec != std::errc() || end != total.data() + total.size()) return false;
  // The loop left i just past the fifth comma, where the data begins. For "~DYR:X,B,G,4,0,abcd"
  // the count is 4 and the data is "abcd".
  dataStart = i;
  // Capping at size + 1 keeps dataStart + count from overflowing while still exceeding the stream,
  // so the caller's check reports it.
  count = static_cast<std::size_t>(std::min<unsigned long long>(n, stream.size() + 1));
  return true;
}

} // namespace

std::vector<PrinterCommand> SplitPrinterCommands(std::string_view stream) {
  std::vector<PrinterCommand> commands;
  std::size_t i = 0;
  while (i < stream.size() && !isPrefix(stream[i])) ++i;
  while (i < stream.size()) {
    PrinterCommand c;
    c.prefix = stream[i];
    c.offset = i;
    std::size_t j = i + 1;
    // Line ends between the prefix and the name are skipped, so "^F\r\nO" still names FO.
    while (j < stream.size() && c.name.size() < 2) {
      const char ch = stream[j++];
      if (ch == '\r' || ch == '\n') continue;
      // A prefix met before two name characters are read ("^F^FS") leaves the name short; j steps
      // back so that prefix starts the next command.
      if (isPrefix(ch)) {
        --j;
        break;
      }
      c.name += upper(ch);
    }
    if (c.name.size() < 2)
      throw LabelRenderError(std::string(1, c.prefix) + c.name, c.offset, "command cut short (no name)");
    std::size_t dataStart = 0, count = 0;
    if (c.prefix == '~' && c.name == "DY" && binaryDownload(stream, j, dataStart, count)) {
      if (dataStart + count > stream.size())
        throw LabelRenderError(c.label(), c.offset,
                               "the download declares " + std::to_string(count) + " bytes; the stream holds " +
                                   std::to_string(stream.size() - dataStart));
      // The head keeps its bytes as sent (line ends included), and the data is appended exactly as
      // declared.
      c.params.assign(stream.substr(j, dataStart - j));
      c.params.append(stream.substr(dataStart, count));
      i = dataStart + count;
    } else {
      std::size_t k = j;
      while (k < stream.size() && !isPrefix(stream[k])) ++k;
      c.params.reserve(k - j);
      for (std::size_t p = j; p < k; ++p)
        if (stream[p] != '\r' && stream[p] != '\n') c.params += stream[p];
      i = k;
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

std::vector<std::string_view> SplitParams(std::string_view params, std::size_t limit) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    // The field that reaches the limit takes the rest, commas included: "a,b,c,d" with limit 3
    // gives "a", "b" and "c,d". An empty params gives one empty field.
    if (limit != 0 && out.size() + 1 == limit) {
      out.push_back(params.substr(start));
      break;
    }
    const std::size_t comma = params.find(',', start);
    if (comma == std::string_view::npos) {
      out.push_back(params.substr(start));
      break;
    }
    out.push_back(params.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

int NumberParam(const PrinterCommand& command, std::string_view text, int fallback, int min, int max) {
  text = trimmed(text);
  if (text.empty()) return fallback;
  long long value = 0;
  const char* first = text.data();
  // A leading '+' is skipped because from_chars rejects it; "+" alone then fails as not a number.
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return value < 0 ? min : max;
  if (ec != std::errc() || end != text.data() + text.size())
    throw LabelRenderError(command.label(), command.offset, "'" + std::string(text) + "' is not a whole number");
  // A valid number outside the range is clamped: "-5" with min 0 gives 0.
  return static_cast<int>(std::clamp<long long>(value, min, max));
}

double DecimalParam(const PrinterCommand& command, std::string_view text, double fallback, double min, double max) {
  text = trimmed(text);
  if (text.empty()) return fallback;
  double value = 0;
  // from_chars: the process's locale (a decimal comma) must not change how "2.5" reads.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "nan", and NaN never equals itself, so this rejects it; infinities pass and
  // are clamped.
  if (ec != std::errc() || end != text.data() + text.size() || value != value)
    throw LabelRenderError(command.label(), command.offset, "'" + std::string(text) + "' is not a number");
  return std::clamp(value, min, max);
}

char LetterParam(std::string_view text, char fallback) {
  text = trimmed(text);
  return text.empty() ? fallback : upper(text.front());
}

} // namespace pcr1::labels
