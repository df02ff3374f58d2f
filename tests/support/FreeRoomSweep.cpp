#include "support/FreeRoomSweep.h"

#include "model/Errors.h"
#include "model/TextTables.h"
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
            // The real reason: on a tmpfs the system's "No space left on device".
            EXPECT_FALSE(error.Message().endsWith(MessageText(347))) << error.Message().toStdString();
            if (ErrorRow == 200 && disk.OnTmpfs()) {
                EXPECT_TRUE(error.Message().endsWith(MessageText(338))) << error.Message().toStdString();
            }
        }
        disk.MakeRoom();
        const QByteArray now = Content(file);
        if (raised)
            EXPECT_TRUE(now == Old) << "the old file was changed: " << now.size() << " bytes";
        else
            EXPECT_TRUE(Same ? Same(now, whole) : now == whole) << "reported as saved with " << now.size() << " bytes";
        // The file-size limit holds every file of the process, also the working files a writer may
        // make elsewhere (larger than what it saves): there a save may fail with more room.
        if (disk.OnTmpfs()) {
            EXPECT_EQ(raised, room < whole.size());
        } else if (room < whole.size()) {
            EXPECT_TRUE(raised);
        }
        EXPECT_EQ(disk.Files(), QStringList{Name});
        saved += raised ? 0 : 1;
        if (room > 16 * needed + (qint64(1) << 20)) {
            ADD_FAILURE() << "never saved";
            break;
        }
    }
}
