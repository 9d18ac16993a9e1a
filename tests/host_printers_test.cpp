#include "host/printers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <cups/cups.h>
#include <glib.h>
#include <gtest/gtest.h>

namespace zellivant::host {
namespace {

using nlohmann::json;
using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

constexpr auto kJobTimeout = 30s;

TEST(PrinterDescription, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"  Front Desk  ", "Front Desk"},
      {"\t\r\nCaisse 1\n", "Caisse 1"},
      {"Caisse  centrale", "Caisse  centrale"},
      {"\u00a0Bureau\u3000", "Bureau"},
      {"   ", ""},
      {"", ""},
      // Letters whose last UTF-8 byte looks like a Latin-1 space (à ends in 0xA0) are not white space.
      {"Caisse \u00e0", "Caisse \u00e0"},
      {"Caf\u00e9 \u2003", "Caf\u00e9"},
      // A broken byte is text, not white space.
      {"\xff ", "\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_description(c.text), c.trimmed) << "text: [" << c.text << "]";
  }
}

// A stand-in for a receipt printer's raw network port (AppSocket, as on port 9100): it accepts
// connections on 127.0.0.1 and records what each one sends until the peer closes it. The scheduler's
// socket backend waits for the printer to close before it reports the job done, and we record before
// closing, so a completed job's bytes are always already recorded.
class FakeAppSocketPrinter {
 public:
  FakeAppSocketPrinter() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (listener_ >= 0) close(listener_);
      throw std::runtime_error("fake printer: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~FakeAppSocketPrinter() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  FakeAppSocketPrinter(const FakeAppSocketPrinter&) = delete;
  FakeAppSocketPrinter& operator=(const FakeAppSocketPrinter&) = delete;

  int port() const { return port_; }

  // What each closed connection carried, oldest first, once there are `count` (or the timeout passed).
  std::vector<std::string> received(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kJobTimeout, [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  bool readable(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, 50) > 0;
  }

  void serve() {
    while (!stop_) {
      if (!readable(listener_)) continue;
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string bytes;
      char buffer[16384];
      while (!stop_) {
        if (!readable(connection)) continue;
        const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
        if (count <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
      }
      {
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(bytes));
      }
      changed_.notify_all();
      close(connection);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> received_;
  std::thread thread_;
};

// Runs one of the scheduler's admin tools (they live on root's PATH).
::testing::AssertionResult run_tool(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  gchar* errors = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, args.data(), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                    nullptr, nullptr, &errors, &status, &error)) {
    auto failure = ::testing::AssertionFailure() << argv[0] << ": " << error->message;
    g_error_free(error);
    return failure;
  }
  std::string text = errors != nullptr ? errors : "";
  g_free(errors);
  if (!g_spawn_check_wait_status(status, nullptr)) {
    return ::testing::AssertionFailure() << argv[0] << " " << argv[1] << " failed: " << text;
  }
  return ::testing::AssertionSuccess();
}

bool scheduler_answers() {
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (http == nullptr) return false;
  httpClose(http);
  return true;
}

// The scheduler's own default destination (not a user's choice), or "" when it has none.
std::string server_default() {
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  std::string name;
  if (response != nullptr) {
    if (ipp_attribute_t* attribute = ippFindAttribute(response, "printer-name", IPP_TAG_NAME)) {
      name = ippGetString(attribute, 0, nullptr);
    }
    ippDelete(response);
  }
  return name;
}

// "ok <json>" or the error text, so one comparison shows either side of a surprise.
std::string text_of(const Outcome& outcome) {
  return outcome.ok() ? "ok " + outcome.json() : outcome.error();
}

struct Job {
  int id;
  std::string title;
  std::string format;
  ipp_jstate_t state;
};

// Four raw queues, each on its own fake printer, named so that the scheduler lists them a, b, c, d:
//   a  "  Front Desk  " (the default destination)
//   b  "" (no description)
//   c  described as d's queue name
//   d  described as a's queue name
class PrinterCommandsTest : public ::testing::Test {
 protected:
  static constexpr const char* kLetters[] = {"a", "b", "c", "d"};

  void SetUp() override {
    // A user's own default would hide the scheduler's.
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    // Queues and the default destination change below: never on the machine's own scheduler.
    const char* server = std::getenv("CUPS_SERVER");
    ASSERT_TRUE(server != nullptr && std::string_view(server).ends_with("/cups.sock"))
        << "run through ctest, which starts a private scheduler (scripts/start-cups DIR) and sets "
           "CUPS_SERVER";
    ASSERT_TRUE(scheduler_answers()) << "the private print scheduler is not answering at " << cupsServer();
    register_printer_commands(table_);

    prefix_ = "zvtest_" + std::to_string(getpid()) + "_" + std::to_string(g_random_int() % 100000) + "_";
    previous_default_ = server_default();
    const std::string descriptions[] = {"  Front Desk  ", "", queue("d"), queue("a")};
    for (int i = 0; i < 4; ++i) {
      const std::string name = queue(kLetters[i]);
      const std::string device = "socket://127.0.0.1:" + std::to_string(printers_[i].port());
      ASSERT_TRUE(run_tool({"lpadmin", "-p", name, "-E", "-v", device, "-D", descriptions[i]}));
      created_.push_back(name);
    }
    ASSERT_TRUE(run_tool({"lpadmin", "-d", queue("a")}));
  }

  void TearDown() override {
    if (!previous_default_.empty()) {
      EXPECT_TRUE(run_tool({"lpadmin", "-d", previous_default_}));
    }
    // Deleting a queue also cancels whatever it still holds.
    for (const std::string& name : created_) EXPECT_TRUE(run_tool({"lpadmin", "-x", name}));
  }

  std::string queue(const char* letter) const { return prefix_ + letter; }

  Outcome call(const char* command, const json& args) { return table_.find(command)->handler(args); }

  Outcome print(const std::string& printer_name, const Bytes& data) {
    json bytes = json::array();
    for (unsigned char byte : data) bytes.push_back(byte);
    return call("print_raw_bytes", {{"printerName", printer_name}, {"data", bytes}});
  }

  // Every job of `name`'s queue, oldest first, once none is pending or printing.
  std::vector<Job> finished_jobs(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + kJobTimeout;
    for (;;) {
      cups_job_t* jobs = nullptr;
      const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
      cupsFreeJobs(active, jobs);
      if (active <= 0) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << active << " job(s) still unfinished on " << name;
        break;
      }
      std::this_thread::sleep_for(100ms);
    }
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<Job> result;
    for (int i = 0; i < count; ++i) {
      result.push_back({jobs[i].id, jobs[i].title ? jobs[i].title : "", jobs[i].format ? jobs[i].format : "",
                        jobs[i].state});
    }
    cupsFreeJobs(count, jobs);
    std::sort(result.begin(), result.end(), [](const Job& x, const Job& y) { return x.id < y.id; });
    return result;
  }

  CommandTable table_;
  FakeAppSocketPrinter printers_[4];
  std::string prefix_;
  std::string previous_default_;
  std::vector<std::string> created_;
};

TEST_F(PrinterCommandsTest, ListsDestinationsInOrderWithTrimmedDescriptionAndDefault) {
  EXPECT_EQ(table_.find("list_system_printers")->execution, Execution::kSerial);
  const Outcome outcome = call("list_system_printers", json::object());
  ASSERT_EQ(text_of(outcome).substr(0, 3), "ok ") << text_of(outcome);

  // Other queues on this machine may be listed around ours; ours keep their relative order.
  std::string ours;
  for (const auto& printer : nlohmann::ordered_json::parse(outcome.json())) {
    if (printer["system_name"].get<std::string>().starts_with(prefix_)) ours += printer.dump() + "\n";
  }
  EXPECT_EQ(ours, "{\"name\":\"Front Desk\",\"system_name\":\"" + queue("a") + "\",\"is_default\":true}\n" +
                      "{\"name\":\"\",\"system_name\":\"" + queue("b") + "\",\"is_default\":false}\n" +
                      "{\"name\":\"" + queue("d") + "\",\"system_name\":\"" + queue("c") +
                      "\",\"is_default\":false}\n" + "{\"name\":\"" + queue("a") + "\",\"system_name\":\"" +
                      queue("d") + "\",\"is_default\":false}\n");
}

TEST_F(PrinterCommandsTest, PrintsToFirstDestinationMatchingDescriptionOrQueueName) {
  EXPECT_EQ(table_.find("print_raw_bytes")->execution, Execution::kSerial);
  struct Case {
    std::string wanted;
    int printer;  // index into printers_, or -1 for not found
  };
  const Case cases[] = {
      {"Front Desk", 0},       // trimmed description
      {queue("b"), 1},         // queue name of a destination without description
      {queue("d"), 2},         // c's description comes before d's queue name
      {queue("a"), 0},         // a's queue name comes before d's description
      {queue("c"), 2},         // queue name whose description is something else
      {"  Front Desk  ", -1},  // the description as stored, untrimmed
      {"front desk", -1},      // case matters
      {queue("z"), -1},
  };
  std::vector<std::string> expected[4];
  for (const Case& c : cases) {
    const Bytes payload(c.wanted.begin(), c.wanted.end());
    const std::string answer = text_of(print(c.wanted, payload));
    if (c.printer < 0) {
      EXPECT_EQ(answer, "Printer '" + c.wanted + "' not found on system.");
    } else {
      EXPECT_EQ(answer, "ok null") << c.wanted;
      expected[c.printer].push_back(c.wanted);
    }
  }
  for (int i = 0; i < 4; ++i) {
    finished_jobs(queue(kLetters[i]));
    EXPECT_EQ(printers_[i].received(expected[i].size()), expected[i]) << "printer " << kLetters[i];
  }
}

TEST_F(PrinterCommandsTest, SendsBytesUnchangedAsOneRawJobEachInCallOrder) {
  Bytes every_value(256);
  for (int i = 0; i < 256; ++i) every_value[i] = static_cast<unsigned char>(i);
  // Initialise, text, feed and cut, with the NUL that ends the cut command.
  const Bytes receipt = {0x1b, '@', 'M', 'e', 'r', 'c', 'i', '\n', 0x1d, 'V', 0x00};
  Bytes large(300 * 1024);
  std::uint32_t state = 12345;
  for (unsigned char& byte : large)
    byte = static_cast<unsigned char>((state = state * 1103515245 + 12345) >> 24);
  const std::vector<Bytes> payloads = {every_value, Bytes{}, receipt, large};

  for (const Bytes& payload : payloads) {
    EXPECT_EQ(text_of(print("Front Desk", payload)), "ok null") << payload.size() << " bytes";
  }

  const std::vector<Job> jobs = finished_jobs(queue("a"));
  ASSERT_EQ(jobs.size(), payloads.size());
  for (const Job& job : jobs) {
    EXPECT_EQ(job.title, kRawJobTitle);
    EXPECT_EQ(job.format, CUPS_FORMAT_RAW);
    EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << "job " << job.id;
  }
  // An empty job completes without the device hearing from it at all.
  const std::vector<std::string> expected = {std::string(every_value.begin(), every_value.end()),
                                             std::string(receipt.begin(), receipt.end()),
                                             std::string(large.begin(), large.end())};
  const std::vector<std::string> received = printers_[0].received(expected.size());
  ASSERT_EQ(received.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(received[i] == expected[i])
        << "job " << i << ": " << received[i].size() << " bytes received, " << expected[i].size() << " sent";
  }
}

TEST_F(PrinterCommandsTest, RefusesMalformedArgumentsBeforeAnyJob) {
  const std::string name = queue("a");
  struct Case {
    json args;
    std::string error;
  };
  const std::string prefix = "invalid arguments for print_raw_bytes: ";
  const Case cases[] = {
      {json::object(), prefix + "printerName must be a text"},
      {{{"data", {65}}}, prefix + "printerName must be a text"},
      {{{"printerName", 7}, {"data", {65}}}, prefix + "printerName must be a text"},
      {{{"printerName", name}}, prefix + "data must be an array of integers from 0 to 255"},
      {{{"printerName", name}, {"data", "QUJD"}}, prefix + "data must be an array of integers from 0 to 255"},
      {{{"printerName", name}, {"data", {65, 256}}}, prefix + "data[1] is not an integer from 0 to 255"},
      {{{"printerName", name}, {"data", {-1}}}, prefix + "data[0] is not an integer from 0 to 255"},
      {{{"printerName", name}, {"data", {65, 66, 1.5}}}, prefix + "data[2] is not an integer from 0 to 255"},
      {{{"printerName", name}, {"data", {"65"}}}, prefix + "data[0] is not an integer from 0 to 255"},
      {{{"printerName", name}, {"data", {true}}}, prefix + "data[0] is not an integer from 0 to 255"},
      {{{"printerName", name}, {"data", {nullptr}}}, prefix + "data[0] is not an integer from 0 to 255"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(call("print_raw_bytes", c.args)), c.error) << c.args.dump();
  }
  // The valid prefix of a bad array must not have been printed either.
  EXPECT_TRUE(finished_jobs(name).empty());
}

TEST_F(PrinterCommandsTest, ReportsJobTheSchedulerRefuses) {
  ASSERT_TRUE(run_tool({"cupsreject", queue("a")}));
  const std::string answer = text_of(print("Front Desk", {'x'}));
  EXPECT_TRUE(answer.starts_with("Failed to submit print job: ")) << answer;
  EXPECT_TRUE(finished_jobs(queue("a")).empty());
}

TEST_F(PrinterCommandsTest, ListsNothingAndFindsNothingWhenSchedulerCannotBeReached) {
  // Stands for a stopped scheduler without stopping the machine's real one.
  struct UnreachableServer {
    UnreachableServer() {
      cupsSetServer(
          (::testing::TempDir() + "no-scheduler-" + std::to_string(getpid()) + "/cups.sock").c_str());
    }
    ~UnreachableServer() { cupsSetServer(nullptr); }
  } unreachable;

  EXPECT_EQ(text_of(call("list_system_printers", json::object())), "ok []");
  EXPECT_EQ(text_of(print(queue("a"), {'x'})), "Printer '" + queue("a") + "' not found on system.");
}

}  // namespace
}  // namespace zellivant::host
