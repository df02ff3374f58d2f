#include "shell/InstanceBeacon.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 500;
const QByteArray kActivate = "activate\n";

// A connection to the copy under Caption, or nil.
std::unique_ptr<QLocalSocket> Connect(const QString& Caption)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(TInstanceBeacon::ServerName(Caption));
    if (!socket->waitForConnected(kConnectTimeoutMs))
        return nullptr;
    return socket;
}

} // namespace

TInstanceBeacon::TInstanceBeacon() : fServer(new QLocalServer(this))
{
    fServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(fServer, &QLocalServer::newConnection, this, &TInstanceBeacon::Accept);
}

TInstanceBeacon::~TInstanceBeacon() = default;

QString TInstanceBeacon::ServerName(const QString& Caption)
{
    const QByteArray digest =
        QCryptographicHash::hash(Caption.toCaseFolded().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("zentavio-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
}

void TInstanceBeacon::Listen(const QString& Caption)
{
    const QString name = ServerName(Caption);
    if (fServer->isListening() && fServer->serverName() == name)
        return;
    fServer->close();
    if (fServer->listen(name))
        return;
    // Another copy shows the same caption (the open dialog does not look for other copies): it
    // keeps the name. A socket left behind by a copy that ended is taken over.
    if (FindOpenWindow(Caption))
        return;
    QLocalServer::removeServer(name);
    fServer->listen(name);
}

bool TInstanceBeacon::FindOpenWindow(const QString& Caption)
{
    return Connect(Caption) != nullptr;
}

bool TInstanceBeacon::ActivateWindow(const QString& Caption)
{
    const std::unique_ptr<QLocalSocket> socket = Connect(Caption);
    if (!socket)
        return false;
    socket->write(kActivate);
    socket->waitForBytesWritten(kConnectTimeoutMs);
    socket->disconnectFromServer();
    return true;
}

void TInstanceBeacon::Accept()
{
    while (QLocalSocket* socket = fServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(kActivate) && OnActivate)
                OnActivate();
        });
    }
}
