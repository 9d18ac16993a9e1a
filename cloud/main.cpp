// zellivant-cloud: the synchronisation service of Zellivant Desktop, for an office's server, for
// development and tests, and for demonstrations on one machine.
//
//   zellivant-cloud [--listen ADDRESS] [--port N] [--host NAME]... [--tls-cert FILE --tls-key FILE]
//                   [--data DIR] [--demo] [--demo-password TEXT] [--approve-all] [--port-file FILE]
//                   [--answer-delay MS]
//   zellivant-cloud [--data DIR] --add-account EMAIL [--name NAME]   (password read from standard input)

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <glib-unix.h>
#include <glib.h>

#include "cloud/cloud_store.h"
#include "cloud/demo_data.h"
#include "cloud/server.h"

namespace {

// Measured with `std::string::size()`, so it counts bytes: "é" in UTF-8 counts as two. The
// `--demo-password` message in `main` spells the 8 out in words and must change with it.
constexpr size_t kShortestPassword = 8;

// Returns the exit status so that `main` can write `return usage(...)`. Status 2 means the command
// line was refused, while 1 is kept for work that failed.
int usage(const char* problem) {
  std::fprintf(
      stderr,
      "zellivant-cloud: %s\n"
      "usage: zellivant-cloud [--listen ADDRESS] [--port N] [--host NAME]... [--tls-cert FILE --tls-key "
      "FILE]\n"
      "                       [--data DIR] [--demo] [--demo-password TEXT] [--approve-all] [--port-file "
      "FILE]\n"
      "                       [--answer-delay MS]\n"
      "       zellivant-cloud [--data DIR] --add-account EMAIL [--name NAME]\n"
      "  --listen ADDRESS   IP address to listen on (default 127.0.0.1: this machine only)\n"
      "  --port N           port (default 8787; 0 picks a free one)\n"
      "  --host NAME        a name the desktops reach this service by, besides ADDRESS (repeatable)\n"
      "  --tls-cert FILE    PEM certificate: serve HTTPS (with --tls-key)\n"
      "  --tls-key FILE     PEM private key of that certificate\n"
      "  --data DIR         where the service keeps its database (default: the XDG data folder)\n"
      "  --demo             seed a demonstration wholesaler when the store is empty\n"
      "  --demo-password T  the demonstration accounts' password (default %s)\n"
      "  --approve-all      approve every sign-in for the first account without a browser (loopback only)\n"
      "  --port-file FILE   write the port listened on into FILE once listening\n"
      "  --answer-delay MS  hold every synchronisation answer MS milliseconds (to watch progress)\n"
      "  --add-account EMAIL  create that account, or give it a new password, and exit; the password is\n"
      "                     read from standard input\n"
      "  --name NAME        the new account's full name\n",
      problem, zellivant::cloud::kDemoPassword);
  return 2;
}

bool is_loopback(const std::string& address) {
  GInetAddress* inet = g_inet_address_new_from_string(address.c_str());
  if (inet == nullptr) return false;
  const bool loopback = g_inet_address_get_is_loopback(inet);
  g_object_unref(inet);
  return loopback;
}

// One line from standard input, not echoed when it is a terminal.
std::string read_password() {
  // With a pipe or a file as input there is no prompt and no terminal setting to change, so
  // scripts can feed the password in.
  const bool terminal = isatty(STDIN_FILENO) == 1;
  termios saved{};
  if (terminal) {
    std::fprintf(stderr, "Password: ");
    // The settings are read before ECHO is cleared, because the same copy puts the terminal back
    // after the line is read.
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string password;
  // Drops the newline alone; trailing spaces stay part of the password. At end of input the text
  // is empty, which `add_account` then refuses as too short.
  std::getline(std::cin, password);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The user's Enter was not echoed either, so the cursor is still on the prompt's line.
    std::fprintf(stderr, "\n");
  }
  return password;
}

// The password is read and measured before the store is touched, so a short one changes nothing
// there. The result is the process's exit status.
int add_account(zellivant::cloud::CloudStore& store, const std::string& email, const std::string& name) {
  const std::string password = read_password();
  if (password.size() < kShortestPassword) {
    std::fprintf(stderr, "zellivant-cloud: the password must have at least %zu characters\n",
                 kShortestPassword);
    return 1;
  }
  // The account comes first because the password is stored under the id it returns.
  const zellivant::cloud::Account account = store.create_account(name, email);
  store.set_password(account.id, password);
  std::fprintf(stderr, "zellivant-cloud: account %s is ready\n", account.email.c_str());
  return 0;
}

}  // namespace

// Reads the options in one pass, checks how they combine, opens the store, then either handles
// `--add-account` and exits or serves until a signal arrives. A repeated option replaces its
// earlier value, except `--host`, which collects names.
int main(int argc, char** argv) {
  using namespace zellivant::cloud;
  // Whatever the service writes is its own: the store holds password hashes and every workspace's rows.
  umask(077);
  std::string address = "127.0.0.1";
  unsigned port = 8787;
  std::filesystem::path data = std::filesystem::path(g_get_user_data_dir()) / "zellivant-cloud";
  std::string port_file, new_account, new_account_name;
  std::string demo_password = kDemoPassword;
  bool demo = false;
  ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` onto the value so that the loop does not read it again as an option. The next
    // argument is taken whatever it looks like: `--port --demo` yields "--demo", which the number
    // check then refuses.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--demo") {
      demo = true;
    } else if (arg == "--approve-all") {
      // Only noted here: `--listen` may still follow, so the loopback check waits until every
      // option has been read.
      options.approve_all = true;
    } else if (arg == "--listen" || arg == "--port" || arg == "--data" || arg == "--port-file" ||
               arg == "--answer-delay" || arg == "--host" || arg == "--tls-cert" || arg == "--tls-key" ||
               arg == "--demo-password" || arg == "--add-account" || arg == "--name") {
      const char* v = value();
      if (v == nullptr) return usage(("missing value for " + arg).c_str());
      if (arg == "--listen") address = v;
      if (arg == "--data") data = v;
      if (arg == "--port-file") port_file = v;
      if (arg == "--host") options.host_names.emplace_back(v);
      if (arg == "--tls-cert") options.tls_certificate_file = v;
      if (arg == "--tls-key") options.tls_key_file = v;
      if (arg == "--demo-password") demo_password = v;
      if (arg == "--add-account") new_account = v;
      if (arg == "--name") new_account_name = v;
      if (arg == "--port") {
        char* end = nullptr;
        const unsigned long parsed = std::strtoul(v, &end, 10);
        // Parsing has to stop at the terminator: "80a" stops at `a` and is refused. 0 is accepted
        // and leaves the choice of port to the system.
        if (*end != '\0' || parsed > 65535) return usage("--port takes a number from 0 to 65535");
        port = static_cast<unsigned>(parsed);
      }
      if (arg == "--answer-delay") {
        char* end = nullptr;
        const unsigned long parsed = std::strtoul(v, &end, 10);
        if (*end != '\0' || parsed > 600'000) return usage("--answer-delay takes milliseconds, up to 600000");
        options.answer_delay_ms = static_cast<unsigned>(parsed);
      }
    } else {
      return usage(("unknown option " + arg).c_str());
    }
  }
  // Tested before the store is opened, so a refused command line leaves nothing on disk.
  // `CloudServer::listen` repeats the test for callers that do not come through here.
  if (options.approve_all && !is_loopback(address)) {
    std::fprintf(stderr,
                 "zellivant-cloud: --approve-all would let anyone who reaches %s sign in as the owner; it is "
                 "only allowed with a loopback --listen (127.0.0.1 or ::1)\n",
                 address.c_str());
    return 2;
  }
  if (demo_password.size() < kShortestPassword) return usage("--demo-password needs at least 8 characters");

  auto opened = CloudStore::open(data / "cloud.db");
  if (!opened.ok()) {
    std::fprintf(stderr, "zellivant-cloud: cannot open the store in %s: %s\n", data.c_str(),
                 opened.error().c_str());
    return 1;
  }
  // Declared before the server, which keeps a reference to it: locals are destroyed in reverse
  // order, so the store outlives the server.
  std::unique_ptr<CloudStore> store = std::move(opened).value();
  // Takes precedence over `--demo` and returns before any port is opened.
  if (!new_account.empty()) return add_account(*store, new_account, new_account_name);
  if (demo) {
    seed_demo(*store, std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count());
    for (const char* email : kDemoAccountEmails) {
      const auto account = store->account_by_email(email);
      // A password is set only where there is none, so restarting with `--demo` keeps one that was
      // changed since.
      if (account && !store->has_password(account->id)) store->set_password(account->id, demo_password);
    }
    std::fprintf(stderr, "zellivant-cloud: demonstration accounts %s and %s, password \"%s\"\n",
                 kDemoAccountEmails[0], kDemoAccountEmails[1], demo_password.c_str());
  }

  options.access_log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  // Takes the options as they are now; the log callback and everything else must be set before
  // this line.
  CloudServer server(*store, options);
  const zellivant::Result<std::string> listening = server.listen(address, port);
  if (!listening.ok()) {
    std::fprintf(stderr, "zellivant-cloud: cannot listen on %s:%u: %s\n", address.c_str(), port,
                 listening.error().c_str());
    return 1;
  }
  const std::string& url = listening.value();
  if (!port_file.empty()) {
    // Written under another name and then renamed, so a program waiting for the file never finds
    // it half written. The temporary stream is closed at the end of its statement, before the
    // rename.
    const std::string tmp = port_file + ".tmp";
    std::ofstream(tmp) << url.substr(url.rfind(':') + 1) << "\n";
    std::filesystem::rename(tmp, port_file);
  }
  if (!is_loopback(address) && options.tls_certificate_file.empty()) {
    std::fprintf(stderr,
                 "zellivant-cloud: warning: serving plain HTTP to other machines; passwords and tokens cross "
                 "the network readable (give --tls-cert and --tls-key)\n");
  }
  std::fprintf(stderr, "zellivant-cloud: serving %s (data in %s)\n", url.c_str(), data.c_str());

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // The unary plus turns the captureless lambda into the plain function pointer that GLib takes.
  auto quit = +[](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  };
  // GLib runs this callback from the main loop and not inside the signal handler, so it may call
  // ordinary functions.
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
