// zellivant-cloud: a local stand-in for the company's cloud service, for development, tests and
// demonstrations on one machine.
//
//   zellivant-cloud [--listen ADDRESS] [--port N] [--data DIR] [--demo] [--approve-all] [--port-file FILE]
//                   [--answer-delay MS]

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <glib-unix.h>
#include <glib.h>

#include "cloud/cloud_store.h"
#include "cloud/demo_data.h"
#include "cloud/server.h"

namespace {

int usage(const char* problem) {
  std::fprintf(stderr,
               "zellivant-cloud: %s\n"
               "usage: zellivant-cloud [--listen ADDRESS] [--port N] [--data DIR] [--demo] [--approve-all]"
               " [--port-file FILE] [--answer-delay MS]\n"
               "  --listen ADDRESS  IP address to listen on (default 127.0.0.1: this machine only)\n"
               "  --port N          port (default 8787; 0 picks a free one)\n"
               "  --data DIR        where the service keeps its database (default: the XDG data folder)\n"
               "  --demo            seed a demonstration wholesaler when the store is empty\n"
               "  --approve-all     approve every sign-in for the first account without a browser\n"
               "  --port-file FILE  write the port listened on into FILE once listening\n"
               "  --answer-delay MS hold every synchronisation answer MS milliseconds (to watch progress)\n",
               problem);
  return 2;
}

bool is_loopback(const std::string& address) {
  GInetAddress* inet = g_inet_address_new_from_string(address.c_str());
  if (inet == nullptr) return false;
  const bool loopback = g_inet_address_get_is_loopback(inet);
  g_object_unref(inet);
  return loopback;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zellivant::cloud;
  std::string address = "127.0.0.1";
  unsigned port = 8787;
  std::filesystem::path data = std::filesystem::path(g_get_user_data_dir()) / "zellivant-cloud";
  std::string port_file;
  bool demo = false;
  ServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--demo") {
      demo = true;
    } else if (arg == "--approve-all") {
      options.approve_all = true;
    } else if (arg == "--listen" || arg == "--port" || arg == "--data" || arg == "--port-file" ||
               arg == "--answer-delay") {
      const char* v = value();
      if (v == nullptr) return usage(("missing value for " + arg).c_str());
      if (arg == "--listen") address = v;
      if (arg == "--data") data = v;
      if (arg == "--port-file") port_file = v;
      if (arg == "--port") {
        char* end = nullptr;
        const unsigned long parsed = std::strtoul(v, &end, 10);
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
  if (!is_loopback(address)) {
    std::fprintf(stderr, "zellivant-cloud: warning: listening on %s, reachable from other machines\n",
                 address.c_str());
  }

  auto opened = CloudStore::open(data / "cloud.db");
  if (!opened.ok()) {
    std::fprintf(stderr, "zellivant-cloud: cannot open the store in %s: %s\n", data.c_str(),
                 opened.error().c_str());
    return 1;
  }
  std::unique_ptr<CloudStore> store = std::move(opened).value();
  if (demo) {
    seed_demo(*store, std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count());
  }

  CloudServer server(*store, options);
  const zellivant::Result<std::string> listening = server.listen(address, port);
  if (!listening.ok()) {
    std::fprintf(stderr, "zellivant-cloud: cannot listen on %s:%u: %s\n", address.c_str(), port,
                 listening.error().c_str());
    return 1;
  }
  const std::string& url = listening.value();
  if (!port_file.empty()) {
    const std::string tmp = port_file + ".tmp";
    std::ofstream(tmp) << url.substr(url.rfind(':') + 1) << "\n";
    std::filesystem::rename(tmp, port_file);
  }
  std::fprintf(stderr, "zellivant-cloud: serving %s (data in %s)\n", url.c_str(), data.c_str());

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  auto quit = +[](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}
