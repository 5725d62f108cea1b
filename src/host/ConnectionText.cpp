/*
 * Converts connection text between Windows-1252 and UTF-8 with iconv, and looks up name=value
 * lines in it. convert feeds its input through a fixed 1024-byte chunk and appends each chunk's
 * output. In lenient mode it replaces each character the target cannot hold. ConnectionText keeps
 * its text as UTF-8, so fromAnsi converts first. value scans the lines for the first key that
 * matches case-insensitively.
 */
#include "host/ConnectionText.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace pcr1::host {

namespace {

bool convert(const char* to, const char* from, std::string_view in, std::string& out, bool strict) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert between these code pages");
  out.clear();
  // iconv takes a non-const source pointer, so the input is copied first.
  std::string buffer(in);
  char* src = buffer.data();
  std::size_t srcLeft = buffer.size();
  char chunk[1024];
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = chunk;
    std::size_t dstLeft = sizeof chunk;
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Output is appended after every call, including failing ones, so partial output is kept.
    out.append(chunk, sizeof chunk - dstLeft);
    if (rc != static_cast<std::size_t>(-1)) continue;
    // E2BIG only means the chunk is full; the loop continues with an empty chunk.
    if (errno == E2BIG) continue;
    if (errno == EILSEQ && !strict) {
      // A character the target cannot hold (or an undefined byte): one replacement, move on.
      out += (std::string_view(to).find("UTF-8") != std::string_view::npos) ? "\xEF\xBF\xBD" : "?";
      if (std::string_view(from) == "UTF-8") {
        // Skip one whole UTF-8 character.
        ++src;
        --srcLeft;
        // UTF-8 continuation bytes have their top two bits set to 10.
        while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
          ++src;
          --srcLeft;
        }
      } else {
        ++src;
        --srcLeft;
      }
      continue;
    }
    // Strict mode, or any other error, ends the conversion with false; out keeps what was
    // converted so far.
    ok = false;
    break;
  }
  iconv_close(cd);
  return ok;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool validUtf8(std::string_view s) {
  std::string ignored;
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  iconv_close(cd);
  // A strict conversion is used only to test validity; its output is discarded.
  return convert("UTF-16LE", "UTF-8", s, ignored, true);
}

} // namespace

std::string ansiToUtf8(std::string_view ansi) {
  std::string out;
  convert("UTF-8", "WINDOWS-1252", ansi, out, false);
  return out;
}

bool utf8ToAnsi(std::string_view utf8, std::string& out) {
  // Validity is checked strictly first because the lenient conversion would replace bad bytes
  // rather than fail.
  if (!validUtf8(utf8)) return false;
  return convert("WINDOWS-1252", "UTF-8", utf8, out, false);
}

ConnectionText ConnectionText::fromAnsi(std::string_view ansi) { return fromUtf8(ansiToUtf8(ansi)); }

ConnectionText ConnectionText::fromUtf8(std::string_view utf8) {
  ConnectionText t;
  t.text_ = utf8;
  return t;
}

std::string ConnectionText::value(std::string_view name) const {
  std::string_view rest = text_;
  while (!rest.empty()) {
    const auto end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    // "\r\n" splits into a line and an empty line; the empty line is skipped because it has no
    // '='.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The first matching line wins. The value is everything after the first '=', untrimmed. A
    // missing name also returns an empty string, the same as an empty value.
    if (equalsNoCase(line.substr(0, eq), name)) return std::string(line.substr(eq + 1));
  }
  return {};
}

} // namespace pcr1::host
