// A full disk and a failing disk at every moment of a document save and of a synchronisation run: a SQLite
// VFS over the default one fails the k-th write or sync with SQLITE_FULL or SQLITE_IOERR, for every k up to
// the last one the work makes. Whatever fails, the file stays whole: the save is there entirely or reported
// as failed and absent, a failed run leaves the watermark where it was, and once the disk works again the
// next save and the next run succeed.

#include <atomic>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "host/sync_engine.h"
#include "store/connection_pool.h"
#include "store_test_support.h"

namespace zellivant::host {
namespace {

using store::testing::Json;

// ----------------------------------------------------------------------------------------------------
// The failing disk: every file opened through it counts its writes and syncs together; the armed one fails.

struct DiskFault {
  std::atomic<int> countdown{0};  // 0: disarmed; else the call that fails, counting down
  std::atomic<int> code{SQLITE_FULL};
  std::atomic<int> calls{0};  // writes and syncs since arming
  std::atomic<int> fired{0};
};

DiskFault g_fault;
sqlite3_vfs* g_real = nullptr;

struct FaultyFile {
  sqlite3_file base;
  sqlite3_file* real;  // the default VFS's file, stored right after this header
};

sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }

int next_call_fails() {
  g_fault.calls++;
  if (g_fault.countdown.load() <= 0) return SQLITE_OK;
  if (--g_fault.countdown == 0) {
    g_fault.fired++;
    return g_fault.code.load();
  }
  return SQLITE_OK;
}

int faulty_close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
int faulty_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return real_of(f)->pMethods->xRead(real_of(f), buffer, amount, offset);
}
int faulty_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (int failure = next_call_fails()) return failure == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_WRITE;
  return real_of(f)->pMethods->xWrite(real_of(f), buffer, amount, offset);
}
int faulty_truncate(sqlite3_file* f, sqlite3_int64 size) {
  return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int faulty_sync(sqlite3_file* f, int flags) {
  if (int failure = next_call_fails()) return failure == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
  return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int faulty_file_size(sqlite3_file* f, sqlite3_int64* size) {
  return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int faulty_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int faulty_unlock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xUnlock(real_of(f), level); }
int faulty_check_reserved(sqlite3_file* f, int* out) {
  return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int faulty_file_control(sqlite3_file* f, int op, void* arg) {
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int faulty_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int faulty_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int faulty_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, out);
}
int faulty_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void faulty_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int faulty_shm_unmap(sqlite3_file* f, int remove) {
  return real_of(f)->pMethods->xShmUnmap(real_of(f), remove);
}
// Memory-mapped reads and writes would bypass xWrite: version 2 leaves xFetch out, so SQLite writes
// through the methods above.
const sqlite3_io_methods kFaultyMethods = {
    2,
    faulty_close,
    faulty_read,
    faulty_write,
    faulty_truncate,
    faulty_sync,
    faulty_file_size,
    faulty_lock,
    faulty_unlock,
    faulty_check_reserved,
    faulty_file_control,
    faulty_sector_size,
    faulty_device,
    faulty_shm_map,
    faulty_shm_lock,
    faulty_shm_barrier,
    faulty_shm_unmap,
    nullptr,
    nullptr,
};

constexpr int kHeaderSize = (sizeof(FaultyFile) + 7) & ~7;

int faulty_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* faulty = reinterpret_cast<FaultyFile*>(file);
  faulty->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHeaderSize);
  faulty->base.pMethods = nullptr;
  const int rc = g_real->xOpen(g_real, name, faulty->real, flags, out_flags);
  if (faulty->real->pMethods != nullptr) faulty->base.pMethods = &kFaultyMethods;
  return rc;
}

// Every connection the process opens afterwards goes through the failing disk (disarmed until a test
// arms it).
void install_faulty_disk() {
  static sqlite3_vfs faulty;
  if (g_real != nullptr) return;
  g_real = sqlite3_vfs_find(nullptr);
  faulty = *g_real;
  faulty.zName = "zellivant-faulty-disk";
  faulty.szOsFile = kHeaderSize + g_real->szOsFile;
  faulty.xOpen = faulty_open;
  faulty.pNext = nullptr;
  sqlite3_vfs_register(&faulty, /*makeDflt=*/1);
}

void arm(int k, int code) {
  g_fault.code = code;
  g_fault.calls = 0;
  g_fault.fired = 0;
  g_fault.countdown = k;
}

void disarm() { g_fault.countdown = 0; }

// ----------------------------------------------------------------------------------------------------

constexpr const char* kWorkspace = "ws-1";
constexpr const char* kStamp = "2026-05-01T10:00:00.000Z";
constexpr int kLines = 12;

class DiskFaultTest : public ::testing::TestWithParam<int> {
 protected:
  // A fresh database per attempt: the fault must not meet what an earlier attempt left.
  struct Attempt : store::testing::BridgeTest {
    using BridgeTest::bridge_;
    using BridgeTest::must;
    using BridgeTest::rows;
    using BridgeTest::SetUp;
    void TestBody() override {}
  };

  static void SetUpTestSuite() { install_faulty_disk(); }

  std::unique_ptr<Attempt> fresh() {
    auto attempt = std::make_unique<Attempt>();
    attempt->SetUp();
    attempt->must(
        "INSERT INTO users (id, name, email, password, created_at, updated_at) VALUES ('u1', 'Owner', "
        "'owner@example.ma', 'pbkdf2-sha256$1$salt$hash', 'x', 'x')");
    attempt->must("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES (?, 'Atlas', 'x', 'x')",
                  {kWorkspace});
    attempt->must(
        "INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, is_dirty) "
        "VALUES ('c1', 'u1', ?, 'Épicerie', 'e@x.ma', 'x', 'x', 1)",
        {kWorkspace});
    return attempt;
  }

  // A document save as the form makes it: the header and its lines in one transaction.
  static Outcome save_document(Attempt& db, const std::string& id) {
    Json statements = Json::array();
    statements.push_back(
        {{"query",
          "INSERT INTO invoices (id, user_id, client_id, workspace_id, invoice_number, issue_date, subtotal, "
          "created_at, updated_at, is_dirty) VALUES (?, 'u1', 'c1', ?, ?, '2026-05-01', ?, 'x', 'x', 1)"},
         {"values", {id, kWorkspace, "FA-" + id, kLines * 10}}});
    for (int line = 0; line < kLines; line++) {
      statements.push_back(
          {{"query",
            "INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, created_at, "
            "updated_at, is_dirty) VALUES (?, ?, ?, 1, 10, 10, 'x', 'x', 1)"},
           {"values", {id + "-" + std::to_string(line), id, std::string(300, 'x')}}});
    }
    return db.bridge_.transaction({{"db", store::testing::kDb}, {"statements", statements}});
  }

  // How many lines the document has: 0 (absent) or all of them; anything else is a part.
  static int lines_of(Attempt& db, const std::string& id) {
    return db.rows("SELECT count(*) AS n FROM line_items WHERE invoice_id = ?", {id})[0]["n"].get<int>();
  }
  static bool header_exists(Attempt& db, const std::string& id) {
    return !db.rows("SELECT id FROM invoices WHERE id = ?", {id}).empty();
  }
  static std::string integrity(Attempt& db) {
    return db.rows("PRAGMA integrity_check")[0]["integrity_check"].get<std::string>();
  }

  // A run whose service answers with a new client and product, as a service does after other desktops'
  // work.
  static Outcome sync(Attempt& db, const std::string& stamp) {
    auto lease = db.bridge_.find_pool(store::testing::kDb)->acquire();
    if (!lease.ok()) return Outcome::failure(lease.failure());
    Json products = Json::array();
    for (int i = 0; i < 20; i++) {
      const std::string n = std::to_string(i) + "-" + stamp.substr(0, 10);
      products.push_back({{"id", "p-" + n},
                          {"workspace_id", kWorkspace},
                          {"sku", "SKU-" + n},
                          {"designation", std::string(200, 'd')},
                          {"base_price_ht", 12.5},
                          {"created_at", stamp},
                          {"updated_at", stamp}});
    }
    const Json answer = {{"timestamp", stamp}, {"serverChanges", {{"products", products}}}};
    SyncRun run;
    run.workspace_id = kWorkspace;
    run.endpoint = "http://cloud.test/api/sync";
    run.post = [&](const std::string&) { return HttpResult{true, "", 200, answer.dump()}; };
    run.progress = [](const SyncStep&) {};
    run.note = [](const SyncNote&) {};
    run.now = [] { return std::string("2026-05-01T09:59:59.123Z"); };
    return run_sync(lease.value()->handle(), run);
  }

  static Json watermark(Attempt& db) {
    return db.rows("SELECT last_synced_at FROM workspaces WHERE id = ?", {kWorkspace})[0]["last_synced_at"];
  }
};

std::string code_name(int code) { return code == SQLITE_FULL ? "DiskFull" : "IoError"; }

TEST_P(DiskFaultTest, ADocumentSaveIsWholeOrReportedAndTheNextSaveSucceeds) {
  int failures_reported = 0;
  int k = 1;
  for (;; k++) {
    auto db = fresh();
    arm(k, GetParam());
    const Outcome saved = save_document(*db, "doc");
    disarm();
    const bool fired = g_fault.fired > 0;
    SCOPED_TRACE("fault at call " + std::to_string(k));

    EXPECT_EQ(integrity(*db), "ok");
    const int lines = lines_of(*db, "doc");
    if (saved.ok()) {
      EXPECT_EQ(lines, kLines);
      EXPECT_TRUE(header_exists(*db, "doc"));
    } else {
      failures_reported++;
      EXPECT_EQ(lines, 0) << saved.error();
      EXPECT_FALSE(header_exists(*db, "doc"));
      EXPECT_FALSE(saved.error().empty());
    }
    // Space is back: the same pool saves the next document whole.
    const Outcome next = save_document(*db, "next");
    EXPECT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(lines_of(*db, "next"), kLines);
    EXPECT_EQ(integrity(*db), "ok");
    if (!fired) break;  // k is past the save's last write or sync
  }
  EXPECT_GT(k, 2);
  EXPECT_GT(failures_reported, 0);
  std::cout << code_name(GetParam()) << ": a save faulted at each of " << k - 1 << " writes and syncs, "
            << failures_reported << " reported as failed\n";
}

TEST_P(DiskFaultTest, AFailedRunKeepsTheWatermarkAndTheNextRunSucceeds) {
  int failures_reported = 0;
  int k = 1;
  for (;; k++) {
    auto db = fresh();
    arm(k, GetParam());
    const Outcome ran = sync(*db, kStamp);
    disarm();
    const bool fired = g_fault.fired > 0;
    SCOPED_TRACE("fault at call " + std::to_string(k));

    EXPECT_EQ(integrity(*db), "ok");
    if (ran.ok()) {
      EXPECT_EQ(watermark(*db), kStamp);
    } else {
      failures_reported++;
      EXPECT_TRUE(watermark(*db).is_null()) << ran.error();
      EXPECT_FALSE(ran.error().empty());
    }
    // Space is back: the next run stores everything and cleans the local client.
    const Outcome next = sync(*db, "2026-05-02T10:00:00.000Z");
    EXPECT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(watermark(*db), "2026-05-02T10:00:00.000Z");
    EXPECT_EQ(db->rows("SELECT count(*) AS n FROM products WHERE id LIKE '%-2026-05-02'")[0]["n"], 20);
    EXPECT_EQ(db->rows("SELECT is_dirty FROM clients WHERE id = 'c1'")[0]["is_dirty"], 0);
    EXPECT_EQ(integrity(*db), "ok");
    if (!fired) break;
  }
  EXPECT_GT(k, 2);
  EXPECT_GT(failures_reported, 0);
  std::cout << code_name(GetParam()) << ": a run faulted at each of " << k - 1 << " writes and syncs, "
            << failures_reported << " reported as failed\n";
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFaultTest, ::testing::Values(SQLITE_FULL, SQLITE_IOERR),
                         [](const ::testing::TestParamInfo<int>& info) { return code_name(info.param); });

}  // namespace
}  // namespace zellivant::host
