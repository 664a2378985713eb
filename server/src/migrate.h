// The schema migration, the same for every driver: schema_version is read inside the
// migration's transaction and every migration above it runs in that one transaction, so a
// start that fails leaves the database as it found it. A version that is newer than this
// server's, or that is not a version number at all, is refused and the database left alone.
#pragma once

#include <string>

#include "database.h"

namespace brimble::server {

// On a connection whose statements are not prepared yet. A failure that a sibling server
// starting at the same moment can cause (both creating the tables) is retried a few times.
bool migrateSchema(Connection& connection, const Driver& driver, const Logger& log,
                   std::string& why);

}  // namespace brimble::server
