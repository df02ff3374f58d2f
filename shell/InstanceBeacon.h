#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// One project file is open in one copy of the program at a time. Every copy listens on a local
// socket of the current user named after the project it has open (the empty path while none is
// open); another copy finds it there and asks it to come to the front. A project is named by its
// file's full path with every link resolved, compared exactly: two names of one file meet, and on
// Linux a.zentavio and A.zentavio are two files.
class TInstanceBeacon : public QObject {
    Q_OBJECT

public:
    TInstanceBeacon();
    ~TInstanceBeacon() override;

    // Listens for ProjectPath from now on (a copy whose socket outlived it is replaced).
    void Listen(const QString& ProjectPath);
    // Runs when another copy asks this one to come to the front.
    std::function<void()> OnActivate;

    // The socket name of a project path.
    static QString ServerName(const QString& ProjectPath);
    // True when a copy listens for ProjectPath.
    static bool FindOpenWindow(const QString& ProjectPath);
    // Asks the copy listening for ProjectPath to come to the front; true when one was there.
    static bool ActivateWindow(const QString& ProjectPath);

private:
    void Accept();

    QLocalServer* fServer;
};
