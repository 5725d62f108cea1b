#pragma once

// The plant's data definitions as SQL text, one script per schema file. Each script runs on its
// schema file opened as the main database, so it names its objects without a schema. The same
// text builds new plants and is the reference that checkPlant compares existing ones against.

#include <string>
#include <string_view>

namespace pcr1::database::plant {

// Written to every schema file's header (PRAGMA user_version) so a later upgrade knows where
// it starts from.
inline constexpr int kSchemaVersion = 1;

// The script of one schema of kSchemas; throws std::invalid_argument for any other name.
std::string schemaDdl(std::string_view schema);

// The day's change count of the registrations the generated-sequences grid shows, kept by
// triggers on VORTA_PEC.REGISTRO_ABATE: a change to a row the grid may hold that reading only
// the newest rows would miss (an update of a shown column, a delete, a registration inserted
// below a newer one). Part of the VORTA_PEC script; `upgrade` adds it to older plants.
inline constexpr const char* kTabelaAlteracoes = "PCR1_REGISTRATION_CHANGES";
inline constexpr const char* kGatilhosAlteracoes[] = {"PCR1_REGISTRATION_INSERTED", "PCR1_REGISTRATION_UPDATED",
                                                      "PCR1_REGISTRATION_DELETED"};
// The triggers (the folder engine's), run on the VORTA_PEC file.
const char* gatilhosAlteracoesDdl();

namespace ddl {
const char* vorta();
const char* vortaPec();
const char* vortaPecCadastros();
const char* vortaVen();
const char* vortaPcp();
const char* vortaMat();
const char* vortaFis();
const char* vortaFro();
} // namespace ddl

} // namespace pcr1::database::plant
