#pragma once

#include "database/Connection.h"

namespace pcr1::database {

// The connection module: owns the main connection from the library's load to its release.
class TGlobal_Library {
public:
  Connection DBXConnection;
};

// Set while the module is loaded; every window and operation reaches the connection here.
extern TGlobal_Library* Global_Library;

} // namespace pcr1::database
