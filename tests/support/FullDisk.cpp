#include "support/FullDisk.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const kFiller = ".filler";

} // namespace

// A small tmpfs on the folder, mounted in a private mount namespace of the calling thread. The
// thread stays in that namespace afterwards (threads it starts share it, so it cannot go back):
// a copy of the one it came from, where only the test's own mounts come and go.
struct TFullFolder::TMount {
    QByteArray Target;

    static std::unique_ptr<TMount> Make(const QString& Folder)
    {
        // Private, so that nothing mounted here shows in the namespace the thread came from.
        static const bool kOwnNamespace =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        auto mount = std::make_unique<TMount>();
        mount->Target = QFile::encodeName(Folder);
        if (!kOwnNamespace || ::mount("tmpfs", mount->Target.constData(), "tmpfs", 0, "size=64k") != 0)
            return nullptr;
        return mount;
    }

    ~TMount() { ::umount2(Target.constData(), MNT_DETACH); }
};

// The process's file-size limit at nothing, and SIGXFSZ ignored, until destroyed.
struct TFullFolder::TSizeLimit {
    rlimit Former{};
    struct sigaction FormerAction {};

    TSizeLimit()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &FormerAction);
        ::getrlimit(RLIMIT_FSIZE, &Former);
        rlimit none = Former;
        none.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0)
            throw std::runtime_error("cannot lower the file-size limit");
    }

    ~TSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &Former);
        ::sigaction(SIGXFSZ, &FormerAction, nullptr);
    }
};

TFullFolder::TFullFolder() : fPath(fFolder.path())
{
    if (!fFolder.isValid())
        throw std::runtime_error("no temporary folder");
    // ZENTAVIO_TEST_SIZE_LIMIT runs the tests on the stand-in even where a tmpfs could be mounted.
    if (!qEnvironmentVariableIsSet("ZENTAVIO_TEST_SIZE_LIMIT"))
        fMount = TMount::Make(fPath);
}

TFullFolder::~TFullFolder()
{
    fSizeLimit.reset();
    fMount.reset();
}

QString TFullFolder::FilePath(const QString& Name) const
{
    return QDir(fPath).filePath(Name);
}

void TFullFolder::Put(const QString& Name, const QByteArray& Bytes) const
{
    QFile file(FilePath(Name));
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.flush())
        throw std::runtime_error("no room for the file of the test");
}

void TFullFolder::Fill()
{
    if (!fMount) {
        fSizeLimit = std::make_unique<TSizeLimit>();
        return;
    }
    const int filler = ::open(QFile::encodeName(FilePath(kFiller)).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (filler < 0)
        throw std::runtime_error("cannot make the filler file");
    const QByteArray block(4096, 'f');
    while (::write(filler, block.constData(), size_t(block.size())) > 0) {
    }
    // The last page may have room for a part of a block.
    while (::write(filler, block.constData(), 1) > 0) {
    }
    ::close(filler);
}

bool TFullFolder::MakeReadOnly()
{
    return fMount
        && ::mount(nullptr, fMount->Target.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

QStringList TFullFolder::Files() const
{
    QStringList files = QDir(fPath).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    files.removeAll(QString::fromLatin1(kFiller));
    return files;
}
