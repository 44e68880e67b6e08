// A cpp-httplib server on 127.0.0.1 at a free port, serving on its own thread, for the HTTP
// client tests. Handlers may hold their reply back until the server is stopped.
#pragma once

#include <httplib.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace test {

class LocalServer {
 public:
  LocalServer() {
    _server.set_keep_alive_timeout(1);
    _port = _server.bind_to_any_port("127.0.0.1");
  }
  ~LocalServer() { Stop(); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  /// Add routes here before Start.
  [[nodiscard]] httplib::Server& Routes() { return _server; }
  /// Bound to a port; false when binding failed.
  [[nodiscard]] bool Bound() const { return _port > 0; }

  /// Serves on a thread; returns once the server accepts connections (or after 5 s).
  void Start() {
    _thread = std::thread([this] { _server.listen_after_bind(); });
    for (int i = 0; i < 5000 && !_server.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void Stop() {
    ReleaseHeld();
    if (_thread.joinable()) {
      _server.stop();
      _thread.join();
    }
  }

  [[nodiscard]] int Port() const { return _port; }
  [[nodiscard]] std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
  }

  /// Called from a handler: blocks until the server stops (at most `limit`).
  void Hold(std::chrono::milliseconds limit) {
    std::unique_lock lock(_mutex);
    _holdChanged.wait_for(lock, limit, [this] { return _released; });
  }
  void ReleaseHeld() {
    {
      std::lock_guard lock(_mutex);
      _released = true;
    }
    _holdChanged.notify_all();
  }

 private:
  httplib::Server _server;
  std::thread _thread;
  int _port = -1;
  std::mutex _mutex;
  std::condition_variable _holdChanged;
  bool _released = false;
};

/// A loopback port that nothing listens on: bound once by the system, then closed.
inline int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace test
