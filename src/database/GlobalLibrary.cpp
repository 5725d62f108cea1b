/*
 * Defines the shared connection-module pointer, which starts as null.
 */
#include "database/GlobalLibrary.h"

namespace pcr1::database {

TGlobal_Library* Global_Library = nullptr;

} // namespace pcr1::database
