#include "model/AtomicFile.h"
#include "model/Container.h"
#include "model/Errors.h"
#include "model/Page.h"
#include "model/PageExport.h"
#include "model/ScanDataTable.h"
#include "model/TextTables.h"
#include "support/FullDisk.h"
#include "support/LanguageScope.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"
#include "support/SampleProject.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <functional>

namespace {

QByteArray Content(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a failed save must say: the message row of a file that cannot be written, naming the file.
void ExpectCannotWrite(const std::function<void()>& Save, const QString& FileName)
{
    try {
        Save();
        ADD_FAILURE() << "the save of " << FileName.toStdString() << " reported success";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.MessageRow(), 200) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains(QDir::toNativeSeparators(FileName))) << error.Message().toStdString();
    }
}

class FullDisk : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        FillSampleProject(Quorima);
    }

    // Saves Name over its old content on the full disk: the save must fail, say why, and leave the
    // old file byte for byte with no temporary file beside it.
    void ExpectOldFileKept(const QString& Name, const QByteArray& Old, const std::function<void(const QString&)>& Save)
    {
        SCOPED_TRACE(Name.toStdString() + (Disk.OnTmpfs() ? " on a full tmpfs" : " under a file-size limit"));
        ExpectCannotWrite([&] { Save(Disk.FilePath(Name)); }, Disk.FilePath(Name));
        EXPECT_EQ(Content(Disk.FilePath(Name)), Old);
        EXPECT_TRUE(Disk.Files().contains(Name));
        EXPECT_EQ(Disk.Files().size(), Kept) << Disk.Files().join(u' ').toStdString();
    }

    TFullFolder Disk;
    qsizetype Kept = 0;
};

} // namespace

TEST(AtomicFile, ReplacesTheWholeFileOrTellsWhyNot)
{
    TLanguageScope language(lgAzerbaijani);
    QTemporaryDir folder;
    const QString file = folder.filePath(QString::fromUtf8("Şəkil çıxışı.dat"));
    SaveFileAtomically(file, QByteArray("old content"));
    SaveFileAtomically(file, [](QIODevice& Device) {
        Device.write("new ");
        Device.write("content");
    });
    EXPECT_EQ(Content(file), "new content");

    // A writer that gives up leaves the old file, and no temporary file beside it.
    EXPECT_THROW(SaveFileAtomically(file, [](QIODevice& Device) {
                     Device.write("half");
                     throw EQuorimaError(QStringLiteral("stopped"));
                 }),
                 EQuorimaError);
    EXPECT_EQ(Content(file), "new content");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The reason is the system's; the sentence around it is the user's language.
    const QString missing = folder.filePath("yox/fayl.dat");
    ExpectCannotWrite([&] { SaveFileAtomically(missing, QByteArray("x")); }, missing);
    try {
        ReadWholeFile(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.MessageRow(), 201);
        EXPECT_TRUE(error.Message().startsWith(QDir::toNativeSeparators(missing).prepend(u'"'))) << error.Message().toStdString();
    }
}

// Content under the write buffer fails only when the buffer is flushed; content over it fails
// while it is written. Either way the old file stays.
TEST_F(FullDisk, AFailedSaveKeepsTheOldFileWhateverTheSize)
{
    const QByteArray old(3000, 'o');
    Disk.Put("small.dat", old);
    Disk.Put("large.dat", old);
    Kept = 2;
    Disk.Fill();
    ExpectOldFileKept("small.dat", old, [](const QString& File) { SaveFileAtomically(File, QByteArray(847, 'n')); });
    ExpectOldFileKept("large.dat", old, [](const QString& File) { SaveFileAtomically(File, QByteArray(1 << 20, 'n')); });
}

TEST_F(FullDisk, AProjectSaveKeepsTheOldProjectFile)
{
    const QByteArray old = Quorima.SaveToStreamZip(2, 0);
    Disk.Put(QString::fromUtf8("İmtahan.zentavio"), old);
    Kept = 1;
    Project->Setexamname(QString::fromUtf8("Физика, ikinci tur"));
    Disk.Fill();
    ExpectOldFileKept(QString::fromUtf8("İmtahan.zentavio"), old,
                      [this](const QString& File) { Quorima.SaveToFile(2, 0, File); });
}

TEST_F(FullDisk, PageExportsKeepTheOldFiles)
{
    auto* page = dynamic_cast<TPage*>(Project->PageContainer()->GetItem(0));
    ASSERT_NE(page, nullptr);
    TScanDataTable readings;
    readings.WriteValue(QStringLiteral("Exam|Page1|Set"), QStringLiteral("0100"));
    const QByteArray oldZwf = readings.Write_ZWF_ToStream(QStringLiteral("Exam|Page1|00000000"));
    Disk.Put(QString::fromUtf8("vərəqə.zwf"), oldZwf);
    Disk.Put(QString::fromUtf8("vərəqə.png"), "old picture");
    Kept = 2;
    Disk.Fill();
    const QString base = Disk.FilePath(QString::fromUtf8("vərəqə"));
    ExpectOldFileKept(QString::fromUtf8("vərəqə.zwf"), oldZwf,
                      [&](const QString&) { exportDirectAsZWF(*page, base); });
    ExpectOldFileKept(QString::fromUtf8("vərəqə.png"), "old picture",
                      [&](const QString&) { exportDirectAs(*page, TPictureFormat::PNG, base, 1); });
}
