/*
 * Lets one process per folder be the running instance, decided by a flock on a file there, and
 * lets later processes ask it to show itself. The holder calls listen, after which the GLib main
 * loop delivers each connection to on_incoming, which starts a read that on_request_read turns
 * into a call of the stored callback and a reply. The asking side derives the same socket path
 * from the folder, sends one line and retries until it is answered or its patience runs out.
 */
#include "host/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <gio/gunixsocketaddress.h>

namespace zellivant::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.sock";
constexpr const char* kRequest = "present";
constexpr const char* kReply = "presented\n";
// With "present ", the id and the newline, the longest request is 209 bytes, which fits the 255
// read from a client.
constexpr size_t kMaxStartupId = 200;
// A request that does not arrive in this time is dropped, so a stuck client holds nothing for long.
constexpr guint kRequestTimeoutSeconds = 5;
constexpr auto kRetryPause = std::chrono::milliseconds(100);

// The socket lives beside the lock. A folder too deep for a socket address (about 100 bytes) gets one in
// the user's runtime folder instead, named after the folder so that profiles still do not meet.
fs::path socket_path_for(const fs::path& folder) {
  // Linux gives sun_path 108 bytes including the final null. "/instance.sock" takes 14, so a
  // 93-byte folder fits at 107 and a 94-byte one goes to the runtime folder. The digest is of the
  // path's text, so both processes must spell the folder alike.
  fs::path path = folder / kSocketName;
  if (path.string().size() < sizeof(sockaddr_un::sun_path)) return path;
  g_autofree gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, folder.c_str(), -1);
  return fs::path(g_get_user_runtime_dir()) / ("zellivant-" + std::string(digest, 32) + ".sock");
}

std::string errno_text(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// A startup notification id is a short token; anything else is not passed on.
std::string clean_startup_id(const std::string& id) {
  if (id.size() > kMaxStartupId) return {};
  for (const char c : id) {
    // Refusing blanks and control characters keeps the request on one line. Bytes above ASCII fail
    // too, whether char is signed or not. A refused id becomes empty, and the request is still
    // made.
    if (c <= ' ' || c > '~') return {};
  }
  return id;
}

// One request being read; owned by its read callback.
struct PendingRequest {
  // Holds its own references to the connection and the cancellable, but only borrows `present`
  // from the lock. Closing the connection in the destructor matters to the client, whose receive
  // waits for more bytes than the reply has.
  GSocketConnection* connection;
  GCancellable* cancellable;
  InstanceLock::PresentRequest* present;
  char buffer[256] = {};
  ~PendingRequest() {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
    g_object_unref(cancellable);
  }
};

void on_request_read(GObject* stream, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRequest> request(static_cast<PendingRequest*>(data));
  GError* error = nullptr;
  const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
  // Cancelled means the lock (and `present`) is gone.
  if (got <= 0 || g_cancellable_is_cancelled(request->cancellable)) {
    g_clear_error(&error);
    return;
  }
  std::string line(request->buffer, static_cast<size_t>(got));
  if (const size_t end = line.find('\n'); end != std::string::npos) line.resize(end);
  if (!line.starts_with(kRequest)) return;
  // "present abc" leaves " abc" and then "abc"; a bare "present" leaves an empty id and still
  // reaches the callback.
  std::string startup_id = line.substr(std::strlen(kRequest));
  if (startup_id.starts_with(' ')) startup_id.erase(0, 1);
  (*request->present)(clean_startup_id(startup_id));
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(request->connection));
  g_output_stream_write_all(out, kReply, std::strlen(kReply), nullptr, nullptr, nullptr);
}

}  // namespace

// Has three outcomes: a failure, a success holding null when someone else has the lock, and a
// success holding the lock.
Result<std::unique_ptr<InstanceLock>> InstanceLock::try_acquire(const fs::path& folder) {
  using Answer = Result<std::unique_ptr<InstanceLock>>;
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return Answer::failure(errno_text("cannot create " + folder.string(), errno));
  }
  const fs::path lock_path = folder / kLockName;
  const int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Answer::failure(errno_text("cannot open " + lock_path.string(), errno));
  // The lock belongs to this open descriptor, so the kernel drops it even after a crash, and a
  // leftover lock file means nothing. O_CLOEXEC above stops a launched program from inheriting and
  // prolonging it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    close(fd);
    if (reason != EWOULDBLOCK)
      return Answer::failure(errno_text("cannot lock " + lock_path.string(), reason));
    return std::unique_ptr<InstanceLock>();
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(folder, fd));
}

Result<std::unique_ptr<InstanceLock>> InstanceLock::acquire_within(const fs::path& folder,
                                                                   std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    Result<std::unique_ptr<InstanceLock>> lock = try_acquire(folder);
    // The deadline is checked after an attempt, so even zero patience gets one try. With 250 ms,
    // tries fall at about 0, 100, 200 and 300 ms, and the last result is returned, null if still
    // held.
    if (!lock.ok() || lock.value() != nullptr || std::chrono::steady_clock::now() >= deadline) return lock;
    std::this_thread::sleep_for(kRetryPause);
  }
}

// The descriptor is closed last: that frees the lock, and a successor could then create its own
// socket at the path removed here. Cancelling makes reads still pending return before they touch
// present_.
InstanceLock::~InstanceLock() {
  if (service_ != nullptr) {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
    // Only the holder of the lock ever removes or creates the socket, so this one is ours.
    std::error_code ignored;
    fs::remove(socket_path_, ignored);
  }
  if (cancellable_ != nullptr) {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }
  close(fd_);
}

Status InstanceLock::listen(PresentRequest present) {
  present_ = std::move(present);
  socket_path_ = socket_path_for(folder_);
  if (socket_path_.string().size() >= sizeof(sockaddr_un::sun_path)) {
    return Status::failure("no usable place for the instance socket of " + folder_.string());
  }
  // A socket left by a process that ended without cleaning up: we hold the lock, so nobody serves it.
  std::error_code ignored;
  fs::remove(socket_path_, ignored);

  service_ = g_socket_service_new();
  cancellable_ = g_cancellable_new();
  g_autoptr(GSocketAddress) address = g_unix_socket_address_new(socket_path_.c_str());
  g_autoptr(GError) failure = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &failure)) {
    // Leaving both null makes the destructor skip the socket cleanup.
    g_clear_object(&service_);
    g_clear_object(&cancellable_);
    return Status::failure("cannot listen on " + socket_path_.string() + ": " + failure->message);
  }
  // Only this user may connect; the peer's user is checked on each connection as well.
  chmod(socket_path_.c_str(), 0600);
  g_signal_connect(service_, "incoming", G_CALLBACK(on_incoming), this);
  g_socket_service_start(service_);
  return Status::success();
}

gboolean InstanceLock::on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
  auto* lock = static_cast<InstanceLock*>(self);
  GSocket* socket = g_socket_connection_get_socket(connection);
  g_autoptr(GCredentials) peer = g_socket_get_credentials(socket, nullptr);
  const bool same_user = peer != nullptr && g_credentials_get_unix_user(peer, nullptr) == getuid();
  if (!same_user) return TRUE;  // closed when the service drops its reference

  g_socket_set_timeout(socket, kRequestTimeoutSeconds);
  // The service drops its reference after this handler, so the request takes its own;
  // on_request_read frees it on every path.
  auto* request = new PendingRequest{G_SOCKET_CONNECTION(g_object_ref(connection)),
                                     G_CANCELLABLE(g_object_ref(lock->cancellable_)), &lock->present_};
  g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection)), request->buffer,
                            sizeof request->buffer - 1, G_PRIORITY_DEFAULT, request->cancellable,
                            on_request_read, request);
  return TRUE;
}

Outcome ask_running_instance_to_present(const fs::path& folder, const std::string& startup_id,
                                        std::chrono::milliseconds patience) {
  const fs::path path = socket_path_for(folder);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path) {
    return Outcome::failure("no usable place for the instance socket of " + folder.string());
  }
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const std::string message = std::string(kRequest) + " " + clean_startup_id(startup_id) + "\n";

  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::string last_error = "no answer";
  do {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Outcome::failure(errno_text("cannot create a socket", errno));
    // The floor of 100 ms matters because a zero timeout means waiting without limit. With 2.5 s
    // left, the fields become 2 and 500000.
    const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(
        std::max(deadline - std::chrono::steady_clock::now(),
                 std::chrono::steady_clock::duration(std::chrono::milliseconds(100))));
    const timeval timeout = {static_cast<time_t>(remaining.count() / 1000000),
                             static_cast<suseconds_t>(remaining.count() % 1000000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      ucred peer = {};
      socklen_t length = sizeof peer;
      const bool same_user =
          getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
      char reply[32] = {};
      // The peer is checked before anything is sent. MSG_WAITALL asks for 31 bytes and the reply
      // has 10, so the receive normally ends when the other side closes; the last byte of `reply`
      // stays zero for strcmp.
      const bool answered =
          same_user &&
          send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size()) &&
          recv(fd, reply, sizeof reply - 1, MSG_WAITALL) > 0;
      close(fd);
      // Another user's socket ends the attempts at once, while silence or a refused connection is
      // tried again.
      if (!same_user) return Outcome::failure("the instance socket " + path.string() + " is another user's");
      if (answered && std::strcmp(reply, kReply) == 0) return Outcome::success(true);
      last_error = "the running instance did not answer";
    } else {
      // Not listening yet: the holder of the lock is still starting.
      last_error = errno_text("cannot reach the running instance", errno);
      close(fd);
    }
    std::this_thread::sleep_for(kRetryPause);
  } while (std::chrono::steady_clock::now() < deadline);
  return Outcome::failure(last_error);
}

}  // namespace zellivant::host
