#pragma once

#include "database/Connection.h"
#include "database/Query.h"
#include "database/Value.h"
#include "labels/EngineRun.h"
#include "labels/OutputChannel.h"
#include "labels/TParametrosEtiquetaList.h"

#include <string>
#include <vector>

namespace pcr1::labels {

// One field of a positional layout, with the order of its record.
struct CampoPosicional {
  database::Value ordemRegistro;
  std::string tipo;    // "V" = a column of the data statement; anything else = constant text
  std::string formato; // number or date mask
  std::string tamanho; // width, as stored
  std::string conteudo;
};

// The layout's fields in print order (record order, then field order).
std::vector<CampoPosicional> CamposDoLayout(database::Connection& connection, double idLayoutExp);

// The select list around the data statement: one padded column per field, aliased X<record>,
// or "SELECT NULL LINHA" when no field makes a column. `dados` is the data statement, open, with
// the kind of each column known (read on past rows where a column is null, when its kind comes
// from its values).
std::string MontarSelectPosicional(const std::vector<CampoPosicional>& campos, const database::Query& dados,
                                   const std::string& sql);

// Renders a positional layout: one line per record of every result row, written in the ANSI
// code page to the port's channel. The usage date is recorded once the channel was opened.
void ImprimirLayoutPosicional(database::Connection& connection, double idLayoutExp, const std::string& sql,
                              const TParametrosEtiquetaList& parametros, const std::string& porta,
                              PortOrigin origem = PortOrigin::Stored, const EngineRun& run = {});

// The statement's parameter values as a label parameter list, in the statement's order, and
// the template print with it.
bool ImprimirEtiquetaNovoLayout(database::Connection& connection, database::Query& comando, const std::string& porta,
                                double idLayoutExp, PortOrigin origem = PortOrigin::Stored);

} // namespace pcr1::labels
