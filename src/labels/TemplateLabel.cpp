#include "labels/TemplateLabel.h"

#include "database/engine/Utf8Text.h"

#include "labels/Ansi.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pcr1::labels {

using database::Value;

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Outside a field's data a value is not printed text, and no escape exists there: its command
// prefixes become the look-alike modifier letters, so they start nothing.
std::string neutraliza(std::string_view valor) {
  std::string out;
  out.reserve(valor.size());
  for (char c : valor) {
    if (c == '^')
      out += "\xCB\x86"; // U+02C6
    else if (c == '~')
      out += "\xCB\x9C"; // U+02DC
    else
      out += c;
  }
  return out;
}

bool iguaisSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct Pedaco {
  std::string texto;
  bool valor = false; // substituted data: never scanned again
};

bool contem(const std::vector<Pedaco>& pedacos, const std::string& marcador) {
  for (const auto& p : pedacos)
    if (!p.valor && p.texto.find(marcador) != std::string::npos) return true;
  return false;
}

void substitui(std::vector<Pedaco>& pedacos, const std::string& marcador, const std::string& valor) {
  std::vector<Pedaco> out;
  out.reserve(pedacos.size() + 2);
  for (auto& p : pedacos) {
    if (p.valor || p.texto.size() < marcador.size()) {
      out.push_back(std::move(p));
      continue;
    }
    std::size_t inicio = 0, i = 0;
    while (i + marcador.size() <= p.texto.size()) {
      if (iguaisSemCaixa(std::string_view(p.texto).substr(i, marcador.size()), marcador)) {
        if (i > inicio) out.push_back({p.texto.substr(inicio, i - inicio), false});
        out.push_back({valor, true});
        i += marcador.size();
        inicio = i;
      } else {
        ++i;
      }
    }
    if (inicio < p.texto.size()) out.push_back({p.texto.substr(inicio), false});
  }
  pedacos = std::move(out);
}

bool prefixo(char c) { return c == '^' || c == '~'; }

bool temPrefixo(std::string_view s) { return std::any_of(s.begin(), s.end(), prefixo); }

void acrescentaHex(std::string& out, char indicador, char c) {
  static constexpr char kDigitos[] = "0123456789ABCDEF";
  const auto b = static_cast<unsigned char>(c);
  out += indicador;
  out += kDigitos[b >> 4];
  out += kDigitos[b & 0xF];
}

// A value in field data read with the hexadecimal indicator `indicador` (^FH): the prefixes and
// the indicator itself go as escapes, so the printer prints them and runs nothing.
void acrescentaEscapado(std::string& out, std::string_view valor, char indicador) {
  for (char c : valor)
    if (prefixo(c) || c == indicador)
      acrescentaHex(out, indicador, c);
    else
      out += c;
}

// The label text from its pieces. The template's commands are followed to know where each value
// lands: inside a field's data (after ^FD or ^FV, up to the next command) a value with a command
// prefix is written with the field's hexadecimal escapes, and a field without ^FH gets one before
// its ^FD (the template's own "_" in that data then go as escapes too, so they still print as
// written). A value anywhere else is neutralised.
std::string monta(const std::vector<Pedaco>& pedacos) {
  std::string out;
  bool emDados = false;
  std::optional<char> indicador; // the current field's ^FH
  bool acrescentado = false;     // that ^FH was put in here, not written by the template
  std::size_t inicioFD = 0, inicioDados = 0;
  for (const auto& p : pedacos) {
    if (p.valor) {
      if (!emDados) {
        out += neutraliza(p.texto);
        continue;
      }
      if (!indicador && temPrefixo(p.texto)) {
        out.insert(inicioFD, "^FH");
        inicioDados += 3;
        std::string dados = out.substr(inicioDados);
        out.resize(inicioDados);
        acrescentaEscapado(out, dados, '_');
        indicador = '_';
        acrescentado = true;
      }
      if (indicador)
        acrescentaEscapado(out, p.texto, *indicador);
      else
        out += p.texto;
      continue;
    }
    const std::string& t = p.texto;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const char c = t[i];
      if (!prefixo(c)) {
        if (emDados && acrescentado && c == '_')
          acrescentaHex(out, '_', c);
        else
          out += c;
        continue;
      }
      // The command's name: two characters, line ends skipped as the printer skips them.
      std::string nome;
      std::size_t j = i + 1;
      for (; j < t.size() && nome.size() < 2 && !prefixo(t[j]); ++j)
        if (t[j] != '\r' && t[j] != '\n') nome += static_cast<char>(std::toupper(static_cast<unsigned char>(t[j])));
      emDados = false;
      if (c == '^' && (nome == "FD" || nome == "FV")) {
        emDados = true;
        inicioFD = out.size();
        inicioDados = out.size() + (j - i);
      } else if (c == '^' && nome == "FH") {
        indicador = j < t.size() && !prefixo(t[j]) && t[j] != '\r' && t[j] != '\n' ? t[j] : '_';
        acrescentado = false;
      } else if (c == '^' && (nome == "FS" || nome == "XA" || nome == "XZ")) {
        indicador.reset();
        acrescentado = false;
      }
      out.append(t, i, j - i);
      i = j - 1;
    }
  }
  return out;
}

bool vazioAposTrim(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

} // namespace

std::string HexParaUnicode(std::string_view texto) {
  const std::string bytes = utf8ParaAnsi(texto);
  const std::size_t n = bytes.size() / 2;
  std::vector<unsigned char> dados(n);
  for (std::size_t i = 0; i < n; ++i)
    dados[i] = static_cast<unsigned char>(hexDigit(bytes[2 * i]) * 16 + hexDigit(bytes[2 * i + 1]));
  std::string out;
  const std::size_t unidades = n / 2;
  for (std::size_t i = 0; i < unidades; ++i) {
    std::uint32_t u = dados[2 * i] | (static_cast<std::uint32_t>(dados[2 * i + 1]) << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < unidades) {
      const std::uint32_t baixa = dados[2 * i + 2] | (static_cast<std::uint32_t>(dados[2 * i + 3]) << 8);
      if (baixa >= 0xDC00 && baixa <= 0xDFFF) {
        database::engine::appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (baixa - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD; // a half pair is no character
    database::engine::appendUtf8(out, u);
  }
  return out;
}

std::string TextoDoValor(const Value& valor) {
  switch (valor.type()) {
  case Value::Type::Null: return {};
  case Value::Type::DateTime: {
    const auto d = valor.asDateTime();
    const auto f = d.fields();
    return f.hour == 0 && f.minute == 0 && f.second == 0 ? d.toBr() : d.toBrDateTime();
  }
  default: return valor.asText();
  }
}

std::string SubstituiMarcadores(const std::string& modelo, const std::vector<std::string>& nomes,
                                const std::vector<std::string>& valores) {
  std::vector<Pedaco> pedacos{{modelo, false}};
  for (std::size_t c = 0; c < nomes.size() && c < valores.size(); ++c) {
    const std::string marcador = "<<" + nomes[c] + ">>";
    if (contem(pedacos, marcador)) substitui(pedacos, marcador, valores[c]);
    const std::string unicode = "<<UNICODE " + nomes[c] + ">>";
    if (contem(pedacos, unicode)) substitui(pedacos, unicode, HexParaUnicode(valores[c]));
  }
  return monta(pedacos);
}

std::string SubstituiMarcadores(const std::string& modelo, const database::Query& linha) {
  std::vector<std::string> nomes, valores;
  nomes.reserve(static_cast<std::size_t>(linha.fieldCount()));
  valores.reserve(nomes.capacity());
  for (int c = 0; c < linha.fieldCount(); ++c) {
    nomes.push_back(linha.fieldName(c));
    valores.push_back(TextoDoValor(linha.field(c)));
  }
  return SubstituiMarcadores(modelo, nomes, valores);
}

void EnviarParaImpressora(const std::string& texto, const std::string& porta, PortOrigin origem) {
  if (vazioAposTrim(texto)) return;
  try {
    auto canal = OutputChannel::open(porta, Encoding::Utf8, origem, StatusCheck::BeforePrinting);
    canal->writeLine(texto);
    canal->close();
  } catch (const PrinterStatusError&) {
    // The printer answered: what it said tells the operator more than a failed connection would.
    throw;
  } catch (const std::exception&) {
    throw std::runtime_error("Problemas ao abrir conexão com a porta " + porta + " da impressora !");
  }
}

} // namespace pcr1::labels
