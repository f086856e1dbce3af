#pragma once
// A local port that nothing listens on: connecting to it is refused at once.
// The port stays bound (never listening) until the test process ends, so no
// other test running beside this one can take it and answer in its place.
#include <QtGlobal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        qFatal("closedPort: no local port to hold");
    }
    return ntohs(address.sin_port); // the descriptor is kept on purpose
}
