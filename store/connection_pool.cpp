#include "store/connection_pool.h"

#include <algorithm>

namespace zellivant::store {

ConnectionPool::Lease::~Lease() {
  if (pool_ != nullptr && connection_ != nullptr) pool_->give_back(std::move(connection_));
}

std::shared_ptr<ConnectionPool> ConnectionPool::create(std::filesystem::path path, size_t max_connections) {
  return std::shared_ptr<ConnectionPool>(
      new ConnectionPool(std::move(path), std::max<size_t>(1, max_connections)));
}

Result<ConnectionPool::Lease> ConnectionPool::acquire() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || open_count_ < max_connections_; });
  if (!idle_.empty()) {
    std::unique_ptr<Connection> connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(shared_from_this(), std::move(connection));
  }
  // Opening touches the file (and may wait on its locks), so it happens outside the pool's lock.
  ++open_count_;
  lock.unlock();
  Result<std::unique_ptr<Connection>> connection = Connection::open(path_);
  if (!connection.ok()) {
    lock.lock();
    --open_count_;
    returned_.notify_one();
    return connection.failure();
  }
  return Lease(shared_from_this(), std::move(connection).value());
}

void ConnectionPool::give_back(std::unique_ptr<Connection> connection) {
  // A statement that opened a transaction and never ended it must not hand its locks to the next borrower.
  if (sqlite3_get_autocommit(connection->handle()) == 0) (void)connection->exec("ROLLBACK");
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
  returned_.notify_one();
}

}  // namespace zellivant::store
