/*
 * Keeps one process-wide resolver in a function-local static. SetNamedDatabaseResolver replaces it
 * and NamedDatabase calls it; while none is set, NamedDatabase raises EcoTraceError naming the
 * database.
 */
#include "traceability/NamedDatabases.h"

#include "traceability/EcoTraceError.h"

namespace pcr1::traceability {

namespace {
NamedDatabaseResolver& resolver() {
  static NamedDatabaseResolver instance;
  return instance;
}
} // namespace

void SetNamedDatabaseResolver(NamedDatabaseResolver r) { resolver() = std::move(r); }

database::Connection& NamedDatabase(const std::string& name) {
  if (!resolver()) throw EcoTraceError("Banco de dados '" + name + "' não configurado");
  return resolver()(name);
}

} // namespace pcr1::traceability
