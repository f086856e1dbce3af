#pragma once
// A local port that nothing listens on: connecting to it is refused at once.
#include <QHostAddress>
#include <QTcpServer>

inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}
