#pragma once

// A plant made by an older pcr1 lacks the indexes added since, and the registrations' change
// count with its triggers; the station works without them, only slower as the day fills. These
// create what is missing and report it ("table …", "trigger …", "index …"), nothing else.

#include <filesystem>
#include <string>
#include <vector>

namespace pcr1::database::postgres {
struct Login;
}

namespace pcr1::database::plant {

// The indexes of the plant's scripts that the folder's schema files lack, created; one line each
// ("index VORTA_PEC.IX_REGISTRO_ABATE_EMPRESA_ID"). Each is written under the file's write lock:
// run it when the stations are idle, as building an index over a year of registrations takes a while.
std::vector<std::string> acrescentaIndices(const std::filesystem::path& dir);

// The same on the server plant, in one transaction, as a login that owns the plant's schemas.
std::vector<std::string> acrescentaIndicesServidor(const std::string& endereco, const postgres::Login& login);

} // namespace pcr1::database::plant
