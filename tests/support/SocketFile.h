#pragma once
// A socket in the file system, as a server leaves one: bound, then its
// descriptor closed; the name stays. POSIX only.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quennow::testing {

inline void MakeSocketFile(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::copy(path.begin(), path.end(), address.sun_path);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (sock >= 0) ::close(sock);
  if (!bound) throw std::runtime_error("cannot make the socket " + path);
}

}  // namespace quennow::testing
