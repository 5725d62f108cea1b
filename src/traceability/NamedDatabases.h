#pragma once

// Binding by database name: the client can be given a database by its configured name instead
// of a connection. How a named database is opened belongs to the program that embeds the client
// (it knows the login); it registers a resolver here. Without one, naming a database fails.

#include "database/Connection.h"

#include <functional>
#include <string>

namespace pcr1::traceability {

using NamedDatabaseResolver = std::function<database::Connection&(const std::string& name)>;

// Replaces the resolver (an empty function removes it). Not thread-safe: set it at start-up.
void SetNamedDatabaseResolver(NamedDatabaseResolver resolver);
// The session of a named database; raises EcoTraceError when no resolver knows it.
database::Connection& NamedDatabase(const std::string& name);

} // namespace pcr1::traceability
