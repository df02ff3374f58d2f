#include "support/FreeRoomSweep.h"

#include "model/Errors.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray Content(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

constexpr qint64 kPage = 4096;
// Under the file-size limit room is counted in bytes: a step prime to every buffer size lets the
// room end at a different offset of each buffer.
constexpr qint64 kOddStep = 4093;

} // namespace

void ExpectWholeOrOldAtEveryRoom(const QString& Name, const QByteArray& Old,
                                 const std::function<void(const QString& File)>& Save, int ErrorRow,
                                 const std::function<bool(const QByteArray&, const QByteArray&)>& Same)
{
    // The new content, as a save with all the room it wants writes it.
    QByteArray whole;
    {
        TFullFolder roomy(qint64(64) << 20);
        Save(roomy.FilePath(Name));
        whole = Content(roomy.FilePath(Name));
    }
    const qint64 needed = (whole.size() + kPage - 1) / kPage * kPage;
    TFullFolder disk(2 * needed + 2 * Old.size() + (qint64(64) << 10));
    const QString file = disk.FilePath(Name);
    const qint64 step = disk.OnTmpfs() ? kPage : kOddStep;
    int saved = 0;
    for (qint64 room = 0; saved < 2; room += step) {
        SCOPED_TRACE(QStringLiteral("%1 over %2 old bytes with room for %3 of %4 new bytes%5")
                         .arg(Name).arg(Old.size()).arg(room).arg(whole.size())
                         .arg(disk.OnTmpfs() ? " on a tmpfs" : " under a file-size limit")
                         .toStdString());
        disk.MakeRoom();
        disk.Put(Name, Old);
        disk.LeaveRoom(room);
        bool raised = false;
        try {
            Save(file);
        } catch (const EQuorimaError& error) {
            raised = true;
            EXPECT_EQ(error.MessageRow(), ErrorRow) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(QDir::toNativeSeparators(file))) << error.Message().toStdString();
        }
        disk.MakeRoom();
        const QByteArray now = Content(file);
        if (raised)
            EXPECT_TRUE(now == Old) << "the old file was changed: " << now.size() << " bytes";
        else
            EXPECT_TRUE(Same ? Same(now, whole) : now == whole) << "reported as saved with " << now.size() << " bytes";
        EXPECT_EQ(raised, room < whole.size());
        EXPECT_EQ(disk.Files(), QStringList{Name});
        saved += raised ? 0 : 1;
        if (room > 2 * needed + kPage) {
            ADD_FAILURE() << "never saved";
            break;
        }
    }
}

bool SameZipPackage(const QByteArray& A, const QByteArray& B)
{
    constexpr qsizetype kEndRecord = 22;
    return A.size() == B.size() && A.size() >= kEndRecord && A.right(kEndRecord) == B.right(kEndRecord)
        && A.right(kEndRecord).startsWith("PK\x05\x06");
}
