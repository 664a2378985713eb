// A transaction on one leased connection.
#pragma once

#include <string_view>

#include "database.h"

namespace brimble::server {

// Rolls back unless committed, also when an exception unwinds through it, so the connection
// goes on to the pool outside any transaction.
class Transaction {
  public:
    explicit Transaction(Connection& connection) : connection_(connection) {}
    ~Transaction() {
        if (!open_) return;
        try {
            connection_.exec("ROLLBACK");
        } catch (...) {
            // Nothing better to do in a destructor; the database ends the transaction when
            // the connection closes.
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    DbResult begin(std::string_view sql) {
        DbResult result = connection_.exec(sql);
        open_ = result.error == DbError::none;
        return result;
    }
    DbResult commit() {
        DbResult result = connection_.exec("COMMIT");
        if (result.error == DbError::none) open_ = false;
        return result;
    }

  private:
    Connection& connection_;
    bool open_ = false;
};

}  // namespace brimble::server
