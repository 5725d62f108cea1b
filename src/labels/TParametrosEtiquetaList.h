#pragma once

#include "database/Connection.h"
#include "database/FieldType.h"
#include "database/Value.h"
#include "labels/EngineRun.h"
#include "labels/OutputChannel.h"

#include <memory>
#include <string>
#include <vector>

namespace pcr1::labels {

// One label parameter: the name it is bound by, its value and the type it is bound with.
struct TParametrosEtiqueta {
  std::string nome;
  database::Value valor;
  database::FieldType tipoDados = database::FieldType::Unknown;
};

// The parameters of one print request. Owns its entries; a name is found without regard to
// case and the first entry of a name wins.
class TParametrosEtiquetaList {
public:
  int Add(TParametrosEtiqueta entrada);
  TParametrosEtiqueta* Get(int indice);
  const TParametrosEtiqueta* GetParam(const std::string& nome) const;
  int Count() const { return static_cast<int>(itens_.size()); }

  // Renders the template layout with these parameters and sends every label to the port.
  // True when every row was sent; raises otherwise.
  bool ImprimirLayout(database::Connection& connection, const std::string& porta, double idLayoutExp,
                      PortOrigin origem = PortOrigin::Stored, const EngineRun& run = {}) const;

private:
  std::vector<std::unique_ptr<TParametrosEtiqueta>> itens_;
};

// The value of a parameter bound with its type, as the data layer binds it.
database::Value valorTipado(const TParametrosEtiqueta& parametro);

} // namespace pcr1::labels
