#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "model/PictureLimit.h"
#include "model/TextTables.h"
#include "reading/ScanPages.h"
#include "reading/ScanningDriver.h"
#include "support/ModelFixture.h"
#include "support/Pictures.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTransform>

#include <sys/stat.h>
#include <thread>

namespace {

class ScanningDriver : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        Project->AssignName("Exam");
        Page = NewA4Page(*Project);
        Page->ExampleIdentifier()->Setidentifier(TMiniHash::GetExample());
        SheetKey = "Exam|" + TMiniHash::HashArrayToHex(Page->ExampleIdentifier()->IdValue());
    }

    QString Write(const QImage& Image, const QString& Name, int Quality = 90)
    {
        const QString path = Dir.filePath(Name);
        SaveImage(Image, path, Quality);
        return path;
    }

    TDocumentNodeBridge Scan(const QString& File, TPageRotation Rotation = prCW0, bool AcceptInapt = false,
                             bool OwnIdentifier = false)
    {
        return ScanFile(Quorima, File, Rotation, AcceptInapt, OwnIdentifier, false);
    }

    QTemporaryDir Dir;
    TPage* Page = nullptr;
    QString SheetKey;
};

QImage Turned(const QImage& Image, int Degrees)
{
    return Image.transformed(QTransform().rotate(Degrees));
}

} // namespace

TEST_F(ScanningDriver, ReadsTheSheetKeyUprightAndTurned)
{
    const QImage sheet = RenderSheet(*Page, 150);
    const TDocumentNodeBridge upright = Scan(Write(sheet, "upright.png"));
    EXPECT_EQ(upright.state, dsSuccess);
    EXPECT_EQ(upright.identifier, SheetKey);
    ASSERT_NE(Project->ScanDataTables()->ReadValue(SheetKey), nullptr);

    // A sheet fed turned is found by the order of the corners; the chosen turn undoes it as well.
    for (const int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        const QString file = Write(Turned(sheet, degrees), QStringLiteral("turned%1.png").arg(degrees));
        EXPECT_EQ(Scan(file).identifier, SheetKey);
        EXPECT_EQ(Scan(file, TPageRotation((4 - degrees / 90) % 4)).identifier, SheetKey);
    }
}

TEST_F(ScanningDriver, FilesThatAreNoSheetEndInTheirStates)
{
    QImage blank(1240, 1754, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(Scan(Write(blank, "blank.png")).state, dsUnSuccess);

    const QString truncated = Write(RenderSheet(*Page, 150), "cut.jpg");
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() / 3);
    cut.close();
    const QString empty = Dir.filePath("empty.png");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString text = Dir.filePath("text.png");
    QFile textFile(text);
    textFile.open(QIODevice::WriteOnly);
    textFile.write("not a picture at all");
    textFile.close();
    // A picture announcing more pixels than the program takes is refused before it is decoded.
    const QString huge = Dir.filePath("huge.png");
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    hugeFile.write(OneBitPngBytes(16400, 16400));
    hugeFile.close();
    for (const QString& file : {truncated, empty, text, Dir.filePath("missing.png"), huge})
        EXPECT_EQ(Scan(file).state, dsUnSuccess) << file.toStdString();

    // Another project's sheet: marks, but no page code of ours.
    TQuorima otherQuorima;
    otherQuorima.SetProject(std::make_unique<TProject>(&otherQuorima));
    otherQuorima.Project()->AssignName("Other");
    auto* otherPage = NewA4Page(*otherQuorima.Project());
    const QString other = Write(RenderSheet(*otherPage, 150), "other.png");
    EXPECT_EQ(Scan(other).state, dsInapt);
    const TDocumentNodeBridge accepted = Scan(other, prCW0, true);
    EXPECT_EQ(accepted.state, dsSuccess);
}

TEST_F(ScanningDriver, APictureOverTheLimitSaysItsSizeAndTheLimit)
{
    const QString huge = Dir.filePath("huge.png");
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    hugeFile.write(OneBitPngBytes(16400, 16400));
    hugeFile.close();
    const TDocumentNodeBridge refused = Scan(huge);
    EXPECT_EQ(refused.state, dsUnSuccess);
    EXPECT_EQ(refused.note, FormatText(MessageText(241), {"16400", "16400", QString::number(kMaxPicturePixels)}));
    // A sheet without marks says nothing more than its state.
    QImage blank(1240, 1754, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(Scan(Write(blank, "blank.png")).note, QString());
}

TEST_F(ScanningDriver, EveryPageOfAMultiPageTiffIsASheetOfItsOwn)
{
    // Three sheets of one page, and a blank page between them that fails on its own.
    std::vector<QImage> pages;
    std::vector<QString> keys;
    for (int i = 0; i < 3; ++i) {
        Page->ExampleIdentifier()->Setidentifier(QStringLiteral("A1B2C3D4E5F6|sheet %1 ı İ ə").arg(i));
        keys.push_back("Exam|" + TMiniHash::HashArrayToHex(Page->ExampleIdentifier()->IdValue()));
        pages.push_back(RenderSheet(*Page, 100));
        if (i == 0) {
            pages.push_back(QImage(pages.back().size(), QImage::Format_RGB32));
            pages.back().fill(Qt::white);
            keys.emplace_back();
        }
    }
    const QString file = Dir.filePath("toplu ıə.tif");
    QFile tiff(file);
    ASSERT_TRUE(tiff.open(QIODevice::WriteOnly));
    tiff.write(MultiPageTiffBytes(pages));
    tiff.close();

    const QStringList paths = ScanPagesOf(file);
    ASSERT_EQ(paths.size(), 4);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ScanPageOf(paths[i]).File, file);
        EXPECT_EQ(ScanPageOf(paths[i]).Number, i + 1);
        const TDocumentNodeBridge bridge = Scan(paths[i]);
        EXPECT_EQ(bridge.state, keys[size_t(i)].isEmpty() ? dsUnSuccess : dsSuccess);
        EXPECT_EQ(bridge.identifier, keys[size_t(i)]);
        if (const TScanDataTable* table = Project->ScanDataTables()->ReadValue(keys[size_t(i)])) {
            EXPECT_EQ(table->FullFileName, file); // what a script opens
        }
    }
    EXPECT_EQ(Project->ScanDataTables()->Count(), 3);
    // A file of one picture is its own only page; a real file named by a number is no page.
    const QString single = Write(pages[0], "one.tif");
    EXPECT_EQ(ScanPagesOf(single), QStringList{single});
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder"));
    const QString numbered = Dir.filePath("folder/2");
    QFile numberedFile(numbered);
    ASSERT_TRUE(numberedFile.open(QIODevice::WriteOnly));
    numberedFile.write(PngOf(pages[0]));
    numberedFile.close();
    EXPECT_EQ(ScanPageOf(numbered).File, numbered);
    EXPECT_EQ(ScanPageOf(numbered).Number, 0);
}

TEST_F(ScanningDriver, SheetsShareATableUnlessPersonal)
{
    const QImage sheet = RenderSheet(*Page, 150);
    const QString first = Write(sheet, "first.png");
    const QString second = Write(sheet, "second.jpg", 75);
    Scan(first);
    Scan(second);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 1);
    EXPECT_EQ(Project->ScanDataTables()->ReadValue(SheetKey)->FullFileName, second);

    Project->ScanDataTables()->Clear();
    const TDocumentNodeBridge a = Scan(first, prCW0, false, true);
    const TDocumentNodeBridge b = Scan(first, prCW0, false, true);
    EXPECT_EQ(Project->ScanDataTables()->Count(), 2);
    EXPECT_NE(a.identifier, b.identifier);
    EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(a.identifier).hasMatch());
}

TEST_F(ScanningDriver, ZwfFilesMatchByTheirIdentifier)
{
    TScanDataTable table;
    table.WriteValue("@Pages:Page1:Set1", "0100");
    const QString file = Dir.filePath("SHEET.ZWF");
    table.SaveToFile(file, "Exam|Page1|" + Page->ExampleIdentifier()->identifier());
    const TDocumentNodeBridge bridge = Scan(file);
    EXPECT_EQ(bridge.state, dsSuccess);
    EXPECT_EQ(bridge.identifier, "Exam|" + Page->ExampleIdentifier()->identifier());
    TScanDataTable* read = Project->ScanDataTables()->ReadValue(bridge.identifier);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ReadValue("@Pages:Page1:Set1"), "0100");
    EXPECT_EQ(read->FullFileName, file);

    table.SaveToFile(file, "Exam|Page2|X");
    EXPECT_EQ(Scan(file).state, dsInapt);
    table.SaveToFile(file, "Exam-Page1");
    EXPECT_EQ(Scan(file).state, dsInapt);
    QFile damaged(file);
    damaged.open(QIODevice::WriteOnly);
    damaged.write("\x78\x01garbage");
    damaged.close();
    EXPECT_EQ(Scan(file).state, dsUnSuccess);
}

TEST_F(ScanningDriver, DebugImageKeepsTheScannedFilesName)
{
    Quorima.Setdebug(true);
    Quorima.SetDebugFolderLocation(Dir.filePath("debug/deeper"));
    Scan(Write(RenderSheet(*Page, 150), "a.png"));
    QFile image(Dir.filePath("debug/deeper/a.png"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.read(2), "BM");
}

TEST_F(ScanningDriver, DebugImagesNeverReplaceOrJoinTheScans)
{
    // The scan folder holds the scans; debug images aimed at it, at a folder inside it or at the
    // scanned file itself are not written, so every scan keeps its bytes and no new file appears.
    const QString scans = Dir.filePath("scans");
    QDir().mkpath(scans + "/inner");
    const QString sheet = Write(RenderSheet(*Page, 150), "scans/sheet0001.jpg");
    QFile original(sheet);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    Quorima.Setdebug(true);
    Quorima.SetScanFolderLocation(scans);
    for (const QString& folder : {scans, scans + "/inner", scans + "/../scans/"}) {
        SCOPED_TRACE(folder.toStdString());
        Quorima.SetDebugFolderLocation(folder);
        EXPECT_EQ(Scan(sheet).state, dsSuccess);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), bytes);
        original.close();
        EXPECT_TRUE(QDir(scans + "/inner").isEmpty());
    }
    // Outside the scan folder, but the scanned file itself.
    Quorima.SetScanFolderLocation(QString());
    Quorima.SetDebugFolderLocation(scans);
    EXPECT_EQ(Scan(sheet).state, dsSuccess);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes);
}

TEST_F(ScanningDriver, OnlyRegularFilesAreListedAndRead)
{
    // A pipe named like a picture would block the reading for ever; a device node, a link loop
    // and a folder named like a picture are no scans either.
    const QDir folder(Dir.path());
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath("pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(folder.filePath("loop-b.png"), folder.filePath("loop-a.png")));
    ASSERT_TRUE(QFile::link(folder.filePath("loop-a.png"), folder.filePath("loop-b.png")));
    ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("device.jpg")));
    ASSERT_TRUE(folder.mkdir("folder.png"));
    const QString real = Write(RenderSheet(*Page, 150), "real.png");
    ASSERT_TRUE(QFile::link(real, folder.filePath("link.png")));
    QStringList files = GetFiles(Dir.path(), "*.png;*.jpg", true);
    files.sort();
    EXPECT_EQ(files, (QStringList{folder.filePath("link.png"), folder.filePath("real.png")}));

    for (const char* name : {"pipe.png", "loop-a.png", "device.jpg", "folder.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Scan(folder.filePath(name)).state, dsUnSuccess);
    }
    EXPECT_EQ(Scan(folder.filePath("link.png")).state, dsSuccess);
}

TEST_F(ScanningDriver, FilesReadOnSeveralThreadsAtOnceReadAsOneAtATime)
{
    const QImage sheet = RenderSheet(*Page, 150);
    QStringList files;
    for (int i = 0; i < 8; ++i)
        files << Write(i % 2 ? Turned(sheet, 90 * (i / 2)) : sheet, QStringLiteral("sheet%1.%2").arg(i).arg(i % 3 ? "png" : "jpg"));
    const TScanOptions options = ScanOptionsOf(Quorima, prCW0, false, false, false);
    // What a reading gives, in one text to compare.
    const auto outcome = [&](const QString& File) {
        const TSheetReading reading = ReadScanFile(*Project, File, options);
        QString text = QStringLiteral("%1 %2").arg(int(reading.state)).arg(reading.identifier);
        const TOrderedDictionary<QString>& values = reading.table.DataTable();
        for (int i = 0; i < values.Count(); ++i)
            text += u' ' + values.KeyAt(i) + u'=' + values.ValueAt(i);
        return text;
    };
    QStringList alone;
    for (const QString& file : files)
        alone << outcome(file);
    EXPECT_TRUE(alone.first().startsWith(QStringLiteral("%1 %2").arg(int(dsSuccess)).arg(SheetKey)));

    std::vector<QStringList> together(4, QStringList(files.size()));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < together.size(); ++t)
        threads.emplace_back([&, t] {
            for (qsizetype i = 0; i < files.size(); ++i) {
                const qsizetype at = (i + qsizetype(t) * 2) % files.size(); // each thread in its own order
                together[t][at] = outcome(files[at]);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const QStringList& outcomes : together)
        EXPECT_EQ(outcomes, alone);
}

TEST(ScanFiles, MasksAndFolderListing)
{
    EXPECT_EQ(FileMasksToMasksString(kAllFileMasks), "*.zwf;*.bmp;*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    EXPECT_EQ(FileMasksToMasksString(0), "");
    EXPECT_EQ(FileMasksToMasksString(FileMaskBit(fmPNG) | FileMaskBit(fmZWF)), "*.zwf;*.png");

    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    for (const char* name : {"a.PNG", "b.jpg", "c.txt", "sub/d.png"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    QStringList top = GetFiles(dir.path(), "*.png;*.jpg", false);
    top.sort();
    EXPECT_EQ(top, (QStringList{dir.filePath("a.PNG"), dir.filePath("b.jpg")}));
    EXPECT_EQ(GetFiles(dir.path(), "*.png", true).size(), 2);
    EXPECT_TRUE(GetFiles("", "*.png", true).isEmpty());
}
