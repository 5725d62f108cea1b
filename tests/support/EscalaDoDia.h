#pragma once

// What an operator at the first control point knows of a slaughter day of a demo plant: the
// lots of one company in the schedule's order with the block of sequences each takes, the
// documents not yet registered, the stamp of each truck, the species each order bought and the
// channel reasons its destination records. Day-long tests and the soak drive stations with it.

#include "database/Connection.h"
#include "database/DateTime.h"
#include "database/plant/DemoPlant.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pcr1::testsupport {

struct Documento {
  std::string numero;
  long long recebimento = 0;
};

struct Especie {
  long long id = 0;
  std::string sexo;
  std::vector<int> faixas; // age band codes its gender admits; empty: any
  bool admite(int faixa) const;
};

struct Lote {
  long long id = 0, sequencia = 0, cabecas = 0, ultimaSequencia = 0;
  bool rastreado = false, couro = false;
  std::string destino;
  std::vector<Documento> documentos;                 // not registered yet, in the order they are read
  std::size_t proximo = 0;                           // the next one to read
  std::map<long long, long long> carimbo;            // reception -> key of its stamp in the stamp list
  std::vector<Especie> especies;                     // of the purchase order, the only ones it may be
  std::vector<std::string> motivosQueDesclassificam; // channel reasons its destination records
};

// The company's lots of that day, in the schedule's order.
std::vector<Lote> carregaEscala(database::Connection& db, int empresa, const database::DateTime& dia);

// A connection to a demo plant made by setupDemo, with its login, for that company.
std::unique_ptr<database::Connection> conectaDemo(const database::plant::DemoSetup& demo,
                                                  const std::filesystem::path& dir, int empresa);

// Every destination gets the traceability acronyms the traced ones have: the plant registers
// its untraced lots by acronym, animal after animal ("NR" twice is not a tag read twice).
void siglasEmTodosOsDestinos(database::Connection& db);

} // namespace pcr1::testsupport
