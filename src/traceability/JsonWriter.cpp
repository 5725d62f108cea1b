#include "traceability/JsonWriter.h"

#include "database/engine/Utf8Text.h"

namespace pcr1::traceability {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of `text` at `i` (advancing `i`); an invalid sequence gives U+FFFD and
// consumes one byte, so the rest of the text is still read.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // The lead byte gives the sequence length, its payload bits and the smallest code point that
  // length may carry; e.g. C3 A9 gives length 2 and cp 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  int length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // A sequence cut off by the end of the text yields U+FFFD for its lead byte only, and the
  // remaining bytes are read on their own.
  if (i + static_cast<std::size_t>(length) > text.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char b = byte(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, values past U+10FFFF and surrogates are refused one byte at a time, so C0 80
  // yields two U+FFFD.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<std::size_t>(length);
  return cp;
}

void appendEscape(std::string& out, char32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// The characters the service's payloads carry without an escape.
bool isPlain(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
  case '!':
  case '$':
  case '\'':
  case '(':
  case ')':
  case '*':
  case '-':
  case '.':
  case '@':
  case '_': return true;
  default: return false;
  }
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text, JsonEscapes escapes) {
  out += '"';
  char32_t previous = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\f': out += "\\f"; break;
    case '\r': out += "\\r"; break;
    // The slash is escaped only right after '<', so "</" comes out as "<\/" while other slashes
    // stay plain.
    case '/': out += previous == '<' ? "\\/" : "/"; break;
    default:
      if (isPlain(c)) {
        out += static_cast<char>(c);
      } else if (escapes == JsonEscapes::Latin1Raw && c >= 0x20 && c <= 0xFF) {
        // Control characters stay escaped: the text must remain JSON.
        database::engine::appendUtf8(out, c);
      } else if (c > 0xFFFF) {
        // Above U+FFFF a UTF-16 surrogate pair is written: U+1F600 gives v = 0xF600, high 0xD800 +
        // 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
        const char32_t v = c - 0x10000;
        appendEscape(out, 0xD800 + (v >> 10));
        appendEscape(out, 0xDC00 + (v & 0x3FF));
      } else {
        appendEscape(out, c);
      }
    }
    // The last decoded character drives the '<' check on the next slash; a U+FFFD from bad bytes
    // also clears it.
    previous = c;
  }
  out += '"';
}

std::string JsonString(std::string_view text, JsonEscapes escapes) {
  std::string out;
  // Two extra bytes for the quotes; escapes can still make the string grow past this.
  out.reserve(text.size() + 2);
  AppendJsonString(out, text, escapes);
  return out;
}

// Runs before every key and value. Right after a key no comma is due. Inside a container a comma
// precedes every element but the first. At top level nothing is written. E.g. key a, number 1, key
// b, number 2 inside an object give {"a":1,"b":2}.
void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasElement_.empty()) {
    if (hasElement_.back()) out_ += ',';
    hasElement_.back() = true;
  }
}

JsonWriter& JsonWriter::beginObject() {
  beforeValue();
  out_ += '{';
  hasElement_.push_back(false);
  return *this;
}

// Must follow a matching beginObject, since it drops that container's flag without checking.
JsonWriter& JsonWriter::endObject() {
  out_ += '}';
  hasElement_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  beforeValue();
  out_ += '[';
  hasElement_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_ += ']';
  hasElement_.pop_back();
  return *this;
}

// The key counts as the element for the comma logic, and afterKey_ makes its value follow the ':'
// with no comma.
JsonWriter& JsonWriter::key(std::string_view name) {
  beforeValue();
  AppendJsonString(out_, name, escapes_);
  out_ += ':';
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view value) {
  beforeValue();
  AppendJsonString(out_, value, escapes_);
  return *this;
}

JsonWriter& JsonWriter::number(std::int64_t value) {
  beforeValue();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  beforeValue();
  out_ += "null";
  return *this;
}

// The text is not checked; it takes the place of exactly one value.
JsonWriter& JsonWriter::raw(std::string_view json) {
  beforeValue();
  out_ += json;
  return *this;
}

} // namespace pcr1::traceability
