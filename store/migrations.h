// The schema migrations this build carries, and the shape of a migration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zellivant::store {

struct Migration {
  int64_t version;
  std::string description;
  // Several statements, run in order; its exact bytes are checksummed into the ledger.
  std::string sql;
};

// The four built-in migrations in version order, their texts byte for byte as in store/migrations/.
const std::vector<Migration>& builtin_migrations();

}  // namespace zellivant::store
