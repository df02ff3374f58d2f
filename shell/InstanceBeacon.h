#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// One project file is open in one copy of the program at a time. Every copy listens on a local
// socket of the current user named after its window caption, which holds the path of its open
// project; another copy finds it there and asks it to come to the front. Captions compare
// without regard to letter case.
class TInstanceBeacon : public QObject {
    Q_OBJECT

public:
    TInstanceBeacon();
    ~TInstanceBeacon() override;

    // Listens under Caption from now on (a copy whose socket outlived it is replaced).
    void Listen(const QString& Caption);
    // Runs when another copy asks this one to come to the front.
    std::function<void()> OnActivate;

    // The socket name of a caption.
    static QString ServerName(const QString& Caption);
    // True when a copy listens under Caption.
    static bool FindOpenWindow(const QString& Caption);
    // Asks the copy listening under Caption to come to the front; true when one was there.
    static bool ActivateWindow(const QString& Caption);

private:
    void Accept();

    QLocalServer* fServer;
};
