// pcr1-label: renders a stored label layout with given label parameters and sends it to a
// port or file, so plant IT can try a layout without confirming an animal; or draws it as a
// picture (--preview), without printing and without changing the plant.

#include "database/ArquivoComum.h"
#include "database/Connection.h"
#include "database/DateTime.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "labels/ImprimirLayoutPosicional.h"
#include "labels/LayoutPreview.h"
#include "labels/PngWriter.h"
#include "labels/TParametrosEtiquetaList.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

using namespace pcr1;

namespace {

// Exit status 2 marks a usage error; every failure after the arguments are accepted exits 1 from
// the catch in main, so a script can tell the two apart.
int usage() {
  std::cerr << "usage: pcr1-label CONNECTION-FILE LAYOUT-ID [--param NAME=VALUE]... [--port PORT]\n"
               "                  [--preview FILE.png [--dpi 203|300|600]]\n"
               "  parameters: ID_REGISTRO_ABATE and EMPRESA numbers, DATA_ABATE dd/mm/yyyy, CRACHA text\n"
               "  PORT: TSPRN (default printer, the default), LPT1, COM1, tcp://HOST:9100 or a file path\n"
               "  --preview FILE.png  draw the label into FILE.png instead of printing it (with --port,\n"
               "                      print it as well); nothing is written to the plant\n"
               "  --dpi N             draw the template of that resolution instead of the workstation's\n"
               "                      (RESOLUCAO_IMPRESSORA_ZEBRA)\n";
  return 2;
}

// Only trailing carriage returns and spaces are removed, so a line written on Windows matches.
// Leading spaces stay: "PASSWORD = x" gives the value " x".
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string upper(std::string s) {
  // Each char is cast to unsigned char before std::toupper, because passing a negative char other
  // than EOF is undefined.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The host's connection text: NAME=value lines, first of a name wins.
std::string lineValue(const std::string& text, const std::string& name) {
  // Each line is split at its first '=', so a value may itself contain '='. Names are compared
  // upper-cased and trimmed, so "server name=db" matches "SERVER NAME". A name that is absent
  // yields an empty string, which is passed on to the connection as it is.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos && upper(trimmed(line.substr(0, eq))) == name) return trimmed(line.substr(eq + 1));
  }
  return {};
}

// The label parameters typed as the station binds them.
labels::TParametrosEtiqueta parametro(const std::string& nome, const std::string& valor) {
  using database::FieldType;
  // The name is upper-cased, so "--param data_abate=..." is accepted and stored as DATA_ABATE.
  const std::string n = upper(nome);
  if (n == "DATA_ABATE") {
    const auto d = database::DateTime::parseBr(valor);
    if (!d) throw std::runtime_error("DATA_ABATE deve ser dd/mm/aaaa: " + valor);
    // A bad date throws, and main's catch turns that into exit status 1 rather than the usage
    // status.
    return {n, database::Value(*d), FieldType::DateTime};
  }
  if (n == "ID_REGISTRO_ABATE" || n == "EMPRESA") {
    double v = 0;
    if (!database::parseNumber(valor, v)) throw std::runtime_error(n + " deve ser um número: " + valor);
    // The number is bound as Float, so EMPRESA=12 becomes 12.0.
    return {n, database::Value(v), FieldType::Float};
  }
  // Any other name, such as CRACHA, is bound as text exactly as typed.
  return {n, database::Value(valor), FieldType::Text};
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  labels::TParametrosEtiquetaList parametros;
  // porta is TSPRN unless --port is given. comPorta records whether it was given, which decides
  // whether a preview also prints.
  std::string porta = "TSPRN";
  bool comPorta = false;
  std::optional<std::string> previa;
  std::optional<int> dpi;
  // The layout id is kept as a double because the lookup binds it with bindFloat.
  double layout = 0;
  try {
    if (!database::parseNumber(argv[2], layout)) return usage();
    for (int i = 3; i < argc; ++i) {
      const std::string a = argv[i];
      // Each option needs a following value. An option left last on the line falls through to the
      // final else and is a usage error.
      if (a == "--port" && i + 1 < argc) {
        porta = argv[++i];
        comPorta = true;
      } else if (a == "--preview" && i + 1 < argc) {
        previa = argv[++i];
      } else if (a == "--dpi" && i + 1 < argc) {
        double n = 0;
        // The value must be a whole number that ResolucaoDoDpi accepts. For example, 300 passes,
        // while 300.5 truncates to 300 and is then refused by the n != int(n) test.
        if (!database::parseNumber(argv[++i], n) || !labels::ResolucaoDoDpi(static_cast<int>(n)) ||
            n != static_cast<int>(n))
          return usage();
        dpi = static_cast<int>(n);
      } else if (a == "--param" && i + 1 < argc) {
        const std::string p = argv[++i];
        const auto eq = p.find('=');
        // There is no value-less form: "--param CRACHA" without '=' is a usage error.
        if (eq == std::string::npos) return usage();
        parametros.Add(parametro(p.substr(0, eq), p.substr(eq + 1)));
      } else {
        return usage();
      }
    }
    // Read as pcr1-host reads it: a device, a FIFO or a huge file in its place fails at once.
    const std::string text = database::LeArquivoDeConexao(argv[1]);
    database::Connection c;
    c.setDatabase(lineValue(text, "SERVER NAME"));
    c.setUserName(lineValue(text, "USER NAME"));
    c.setPassword(lineValue(text, "PASSWORD"));
    // DEFAULT COMPANY is passed as a connection parameter, not through a setter like the other
    // three keys.
    c.setParam("DEFAULT COMPANY", lineValue(text, "DEFAULT COMPANY"));
    c.open();

    // --dpi only changes a preview, so giving it without --preview is a usage error. This is
    // tested after the connection opens, so a bad connection file reports its own error first.
    if (dpi && !previa) return usage();
    if (previa) {
      // An empty dpi means the workstation's resolution is used.
      const auto p = labels::PreviewLayout(c, layout, parametros, dpi);
      if (p.empty()) {
        std::cerr << "pcr1-label: nothing would print (the data statement returned no row, or the workstation's "
                     "resolution has no template)\n";
        return 1;
      }
      // The PNG is written at the resolution the preview actually drew with (p.dpi), which may
      // differ from the one asked for when none was given.
      labels::WritePng(p.image(), *previa, p.dpi);
      std::cout << "preview: " << *previa << " (" << p.rendered.labels.size()
                << (p.printerLanguage ? " label(s), " : " page of text, ") << p.dpi << " dpi)\n";
      for (const auto& s : p.rendered.skipped) std::cout << "skipped: " << s << "\n";
      for (const auto& n : p.rendered.notes) std::cout << "note: " << n << "\n";
      // Without --port, a preview never reaches the layout query below, so nothing is sent
      // anywhere.
      if (!comPorta) return 0;
    }
    // NOVO_LAYOUT decides how the layout is printed. SQL is used only by the positional path.
    database::Query q(c, "SELECT NOVO_LAYOUT, SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID");
    q.bindFloat("ID", layout).open();
    // An unknown layout id ends here with status 1.
    if (q.eof()) throw std::runtime_error("Layout Etiqueta não localizado.");
    // The port given here is the operator's own choice, as in the station's printer dialog.
    if (q.field(0).isNumber() && q.field(0).asFloat() == 1)
      parametros.ImprimirLayout(c, porta, layout, labels::PortOrigin::Operator);
    else
      labels::ImprimirLayoutPosicional(c, layout, q.field(1).asText(), parametros, porta, labels::PortOrigin::Operator);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
