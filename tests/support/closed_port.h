#pragma once
// A local port that nothing listens on: connecting to it is refused at once.
// The port stays bound (never listening) until the test process ends, so no
// other test running beside this one can take it and answer in its place.
#include <QtGlobal>
#if defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

inline quint16 closedPort()
{
#if defined(Q_OS_WIN)
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    const SOCKET fd = started ? ::socket(AF_INET, SOCK_STREAM, 0) : INVALID_SOCKET;
    const bool opened = fd != INVALID_SOCKET;
    int length = sizeof(sockaddr_in);
#else
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool opened = fd >= 0;
    socklen_t length = sizeof(sockaddr_in);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!opened || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        qFatal("closedPort: no local port to hold");
    }
    return ntohs(address.sin_port); // the descriptor is kept on purpose
}
