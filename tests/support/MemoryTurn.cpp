#include "support/MemoryTurn.h"

#include "support/Sanitizers.h"

#include "scripting/ScriptWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

TMemoryTurn::TMemoryTurn(TMemoryWeight Weight)
{
    if (!UnderThreadSanitizer)
        return;
    if (Weight == mwHeaviest) {
        // In the lanes' order, as every test takes them, so that no two wait for each other.
        TakeLane(0, true);
        TakeLane(1, true);
        return;
    }
    while (!TakeLane(0, false) && !TakeLane(1, false) && !TakeLane(2, false))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TMemoryTurn::~TMemoryTurn()
{
    for (const int lane : fLanes)
        ::close(lane); // the lock goes with the file's last descriptor
}

// True when the lane is held now (or, should its lock file fail, when no lock can be had at all:
// the test then runs without a turn rather than never).
bool TMemoryTurn::TakeLane(int Lane, bool Wait)
{
    // In the system's temporary folder, which every test program shares (each program's own
    // temporary folder lies in it, inside the program's private folder).
    const QDir shared = QFileInfo(TScriptWrites::TemporaryFolder()).dir();
    const QByteArray path = QFile::encodeName(shared.filePath(QStringLiteral("zentavio-tests-memory-lane-%1").arg(Lane)));
    const int file = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666); // any user may lock it
    if (file < 0)
        return true;
    int result;
    do
        result = ::flock(file, LOCK_EX | (Wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        fLanes.push_back(file);
        return true;
    }
    ::close(file);
    return errno != EWOULDBLOCK;
}
