/*
 * Lends out connections and counts them under one mutex. A lease claims an idle connection or a
 * place for a new one while locked, then checks or opens it unlocked, so a slow database does not
 * hold up other callers. The connection then leaves in a Lease and comes back through giveBack, or
 * its place is given up through forgetOne; both wake one waiter.
 */
#include "pool.h"

#include <cassert>

namespace brimble::server {

Pool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_), connection_(std::move(other.connection_)) {
    other.pool_ = nullptr;
}

Pool::Lease& Pool::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        release();
        pool_ = other.pool_;
        connection_ = std::move(other.connection_);
        other.pool_ = nullptr;
    }
    return *this;
}

void Pool::Lease::release() {
    // The move leaves connection_ null, so a second release, or the destructor after this one,
    // hands nothing back twice.
    if (connection_) pool_->giveBack(std::move(connection_));
    pool_ = nullptr;
}

Pool::Pool(Driver& driver, Access access, int size, std::chrono::milliseconds wait,
           const Logger& log)
    : driver_(driver), access_(access), size_(size), wait_(wait), log_(log) {
    // Never more idle than open, so handing a connection back cannot need memory (and throw).
    idle_.reserve(static_cast<std::size_t>(size));
}

Pool::~Pool() {
    assert(open_ == static_cast<int>(idle_.size()) && "a lease outlived its pool");
}

void Pool::adopt(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
    ++open_;
}

// Connections opened before a failure stay in the pool.
bool Pool::fill(std::string& why) {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (open_ >= size_) return true;
        }
        auto connection = openOne(why);
        if (!connection) return false;
        adopt(std::move(connection));
    }
}

std::unique_ptr<Connection> Pool::openOne(std::string& why) {
    auto connection = driver_.connect(access_, why);
    if (!connection || !connection->prepare(why)) return nullptr;
    return connection;
}

Pool::Lease Pool::lease() {
    std::unique_ptr<Connection> connection;
    {
        std::unique_lock lock(mutex_);
        const bool free =
            freed_.wait_for(lock, wait_, [&] { return !idle_.empty() || open_ < size_; });
        if (!free) {
            lock.unlock();
            log_.write(LogLevel::warn, "db_pool_exhausted",
                       {{"driver", std::string(driver_.name())},
                        {"connections", std::to_string(size_)},
                        {"waited_ms", std::to_string(wait_.count())}});
            return {};
        }
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        } else {
            // Counted while still locked, so two leases cannot both take the last place: with
            // size_ 4 and open_ 3, the first makes it 4 and the second waits.
            ++open_;  // the place of the connection opened below
        }
    }
    std::string why;
    try {
        if (!connection) {
            connection = openOne(why);
        } else if (!connection->healthy() && !connection->restore()) {
            connection.reset();
            why = "connection lost and not re-established";
        }
    } catch (...) {
        // The connection, idle or new, is already counted in open_; without this the pool would
        // lose a place for good.
        forgetOne();
        throw;
    }
    if (!connection) {
        log_.write(LogLevel::error, "db_unavailable",
                   {{"driver", std::string(driver_.name())}, {"detail", why}});
        forgetOne();
        return {};
    }
    return Lease(this, std::move(connection));
}

// Health is not checked here but at the next lease.
void Pool::giveBack(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
    freed_.notify_one();
}

// A waiter can go on with idle_ still empty once open_ is below size_, so this wakes one too.
void Pool::forgetOne() {
    std::lock_guard lock(mutex_);
    --open_;
    freed_.notify_one();
}

}  // namespace brimble::server
