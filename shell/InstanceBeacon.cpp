#include "shell/InstanceBeacon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 500;
const QByteArray kActivate = "activate\n";

// The path as the kernel reaches the file: absolute, links resolved; a file that does not exist
// by its absolute path.
QString ResolvedPath(const QString& Path)
{
    if (Path.isEmpty())
        return {};
    const QFileInfo info(Path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A connection to the copy that has ProjectPath open, or nil.
std::unique_ptr<QLocalSocket> Connect(const QString& ProjectPath)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(TInstanceBeacon::ServerName(ProjectPath));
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

QString TInstanceBeacon::ServerName(const QString& ProjectPath)
{
    const QByteArray digest =
        QCryptographicHash::hash(ResolvedPath(ProjectPath).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("zentavio-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
}

void TInstanceBeacon::Listen(const QString& ProjectPath)
{
    const QString name = ServerName(ProjectPath);
    if (fServer->isListening() && fServer->serverName() == name)
        return;
    fServer->close();
    if (fServer->listen(name))
        return;
    // Another copy has the same project open (the open dialog does not look for other copies): it
    // keeps the name. A socket left behind by a copy that ended is taken over.
    if (FindOpenWindow(ProjectPath))
        return;
    QLocalServer::removeServer(name);
    fServer->listen(name);
}

bool TInstanceBeacon::FindOpenWindow(const QString& ProjectPath)
{
    return Connect(ProjectPath) != nullptr;
}

bool TInstanceBeacon::ActivateWindow(const QString& ProjectPath)
{
    const std::unique_ptr<QLocalSocket> socket = Connect(ProjectPath);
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
