#pragma once

#include <QList>
#include <QNetworkInterface>

// The program starts only on a connected host: some interface is up and running, is not the
// loopback, and has an address.
bool IsInternetConnected(const QList<QNetworkInterface>& Interfaces);
bool IsInternetConnected();
