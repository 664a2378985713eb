#include "database.h"

namespace brimble::server {

std::unique_ptr<Database> openDatabase(std::string_view address, const Logger& log,
                                       std::string& why) {
    constexpr std::string_view sqlite = "sqlite:";
    if (address.starts_with(sqlite)) {
        const std::string path(address.substr(sqlite.size()));
        if (path.empty()) {
            why = "sqlite: needs a file path, e.g. sqlite:/var/lib/brimble/server.sqlite";
            return nullptr;
        }
        return openSqlite(path, log, why);
    }
    if (address.starts_with("postgresql://") || address.starts_with("postgres://")) {
        return openPostgres(std::string(address), log, why);
    }
    why = "--db takes sqlite:PATH or postgresql://...";
    return nullptr;
}

}  // namespace brimble::server
