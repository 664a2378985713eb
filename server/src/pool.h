// The pool of one driver's connections, for both drivers. A connection is only ever held
// through a Lease, which hands it back when it goes, also when an exception unwinds through
// it, so no connection can be lost. A lease waits a bounded time for a free connection: a pool
// that stays exhausted answers "unavailable" instead of stalling its callers for ever.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database.h"

namespace brimble::server {

class Pool {
  public:
    class Lease {
      public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease() { release(); }

        explicit operator bool() const { return connection_ != nullptr; }
        Connection* operator->() const { return connection_.get(); }
        Connection& operator*() const { return *connection_; }
        // Hands the connection back now.
        void release();

      private:
        friend class Pool;
        Lease(Pool* pool, std::unique_ptr<Connection> connection)
            : pool_(pool), connection_(std::move(connection)) {}

        Pool* pool_ = nullptr;
        std::unique_ptr<Connection> connection_;
    };

    // Up to `size` connections of `access`, opened on demand.
    Pool(Driver& driver, Access access, int size, std::chrono::milliseconds wait,
         const Logger& log);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Takes a connection that is open and prepared (the one that migrated the schema).
    void adopt(std::unique_ptr<Connection> connection);
    // Opens connections until the pool holds all it may; false with `why` set.
    bool fill(std::string& why);
    // An idle connection, else a new one while the pool has room, restored first when its
    // link broke. Empty (and logged) when none came free within the wait or none could be
    // opened.
    Lease lease();

    int size() const { return size_; }

  private:
    std::unique_ptr<Connection> openOne(std::string& why);
    void giveBack(std::unique_ptr<Connection> connection);
    void forgetOne();

    Driver& driver_;
    const Access access_;
    const int size_;
    const std::chrono::milliseconds wait_;
    const Logger& log_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;  // idle and leased
};

}  // namespace brimble::server
