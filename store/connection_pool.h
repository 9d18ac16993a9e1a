// A bounded set of connections to one database file, opened on demand and lent to one caller at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/connection.h"

namespace zellivant::store {

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
 public:
  // A connection on loan; it goes back to its pool (and the pool stays alive) until the lease is destroyed.
  class Lease {
   public:
    ~Lease();
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&&) noexcept = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    friend class ConnectionPool;
    Lease(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Connection> connection)
        : pool_(std::move(pool)), connection_(std::move(connection)) {}
    std::shared_ptr<ConnectionPool> pool_;
    std::unique_ptr<Connection> connection_;
  };

  // A pool for the file at `path` holding at most `max_connections` (at least 1) connections.
  static std::shared_ptr<ConnectionPool> create(std::filesystem::path path, size_t max_connections);

  // Lends an idle connection, opens a new one while under the limit, or waits for one to come back.
  // Fails as Connection::open does when a new connection cannot be opened.
  Result<Lease> acquire();

 private:
  ConnectionPool(std::filesystem::path path, size_t max_connections)
      : path_(std::move(path)), max_connections_(max_connections) {}
  void give_back(std::unique_ptr<Connection> connection);

  const std::filesystem::path path_;
  const size_t max_connections_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  size_t open_count_ = 0;  // idle plus on loan, plus those being opened
};

}  // namespace zellivant::store
