#pragma once

#include "database/postgres/PgLink.h"

#include <string_view>

namespace pcr1::database::plant {

// Makes or updates a station login on the open connection, inside the caller's transaction
// (see defineUsuarioServidor).
void poeLoginServidor(postgres::PgLink& link, std::string_view usuario, std::string_view senha);

} // namespace pcr1::database::plant
