#pragma once

// The parts of a demo plant, each written through the same open database and transaction.

#include "database/plant/DemoDatabase.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/DemoRandom.h"

#include <string>

namespace pcr1::database::plant::demo {

// Companies, their parameters, the configuration row, destinations with their motives and
// acronyms, age bands, races, lines, genders, species, carcass classes, people, properties,
// trucks, the service row with its operations and the workstation's peripheral rows.
void writeReference(DemoDatabase& db, DemoRandom& rng, const DemoOptions& options, const std::string& workstation);

// The two label layouts (ZPL template and positional) and the printer graphics they use.
void writeLayouts(DemoDatabase& db);

// The ZPL template of the identification label at a resolution scale (1 = 203 dpi).
std::string identificationTemplate(double scale);

} // namespace pcr1::database::plant::demo
