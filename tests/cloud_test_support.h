// Shared fixtures of the cloud service's tests: the service on its own thread and main context, as a
// separate process would run it, and a raw HTTP/1.1 client that sends exactly the bytes a test writes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "cloud/cloud_store.h"
#include "cloud/server.h"

namespace zellivant::cloud::testing {

struct HttpAnswer {
  unsigned status = 0;  // 0: no answer
  std::string headers;
  std::string body;
};

// Sends `request` as written to 127.0.0.1:`port` and reads the answer until the service closes the
// connection (requests should say "Connection: close") or `seconds` pass.
inline HttpAnswer raw_exchange(unsigned port, const std::string& request, int seconds = 20) {
  HttpAnswer answer;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return answer;
  }
  // A refused request may be answered before all of it was sent; the answer is what counts.
  for (size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string received;
  char buffer[65536];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
    received.append(buffer, static_cast<size_t>(n));
  close(fd);
  const size_t end = received.find("\r\n\r\n");
  if (received.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return answer;
  answer.status = static_cast<unsigned>(std::stoul(received.substr(9, 3)));
  answer.headers = received.substr(0, end);
  answer.body = received.substr(end + 4);
  return answer;
}

// A request with the usual headers: Host of the listening address, and a Content-Length for a body.
inline std::string request_text(const std::string& method, const std::string& target,
                                const std::string& body = "", const std::string& extra_headers = "",
                                const std::string& host = "127.0.0.1") {
  std::string text =
      method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n" + extra_headers;
  if (method == "POST" || !body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

// The service over `store` on its own thread until destroyed; its access log lines are kept.
class RunningService {
 public:
  RunningService(std::unique_ptr<CloudStore> store, ServerOptions options,
                 const std::string& address = "127.0.0.1")
      : store_(std::move(store)), context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    options.access_log = [this](const std::string& line) {
      std::lock_guard lock(log_mutex_);
      log_.push_back(line);
    };
    std::promise<Result<std::string>> listening;
    thread_ = std::thread([this, options, address, &listening] {
      g_main_context_push_thread_default(context_);
      {
        CloudServer server(*store_, options);
        listening.set_value(server.listen(address, 0));
        g_main_loop_run(loop_);
      }
      g_main_context_pop_thread_default(context_);
    });
    const Result<std::string> url = listening.get_future().get();
    if (url.ok()) {
      url_ = url.value();
      port_ = static_cast<unsigned>(std::stoul(url_.substr(url_.rfind(':') + 1)));
    } else {
      error_ = url.error();
      stop();
    }
  }
  ~RunningService() { stop(); }
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;

  unsigned port() const { return port_; }
  const std::string& url() const { return url_; }
  const std::string& error() const { return error_; }
  std::vector<std::string> log() {
    std::lock_guard lock(log_mutex_);
    return log_;
  }

 private:
  void stop() {
    if (!thread_.joinable()) return;
    g_main_context_invoke(
        context_,
        +[](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  std::unique_ptr<CloudStore> store_;
  GMainContext* context_;
  GMainLoop* loop_;
  std::thread thread_;
  std::string url_, error_;
  unsigned port_ = 0;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

}  // namespace zellivant::cloud::testing
