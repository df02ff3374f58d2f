#include "model/Errors.h"
#include "model/Quorima.h"
#include "model/TextTables.h"
#include "shell/QuorimaRegistry.h"
#include "support/FullDisk.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

namespace {

// Every test gets its own empty settings folder.
class QuorimaRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, fFolder.path());
    }

    QString FileName() const { return fFolder.path() + QStringLiteral("/Norlevanta/Zentavio.ini"); }

    // The file itself, to look at what was stored and to store what the program would not.
    std::unique_ptr<QSettings> File() const { return std::make_unique<QSettings>(FileName(), QSettings::IniFormat); }

    std::map<QString, QString> Stored() const
    {
        std::map<QString, QString> values;
        const auto file = File();
        for (const QString& key : file->allKeys())
            values[key] = file->value(key).toString();
        return values;
    }

    QTemporaryDir fFolder;
    TQuorimaRegistry Registry;
};

const std::map<QString, QString> kFirstRunValues = {
    {"Interface/Setup", "1"}, {"Interface/GridVisible", "0"}, {"Interface/GridTop", "1"},
    {"Interface/SnapToGrid", "0"}, {"Interface/GridStepX", "1"}, {"Interface/GridStepY", "1"},
    {"Interface/GridColor", "1061109567"}, {"Interface/GSmoothingMode", "5"},
    {"Interface/GTextRenderingHint", "4"}, {"Interface/AskOnDelete", "1"},
    {"Interface/RaiseConflictName", "1"}, {"Interface/MaxUndoActionsCount", "8"},
    {"Interface/ScanFolderLocation", ""}, {"Interface/Mask_ZWF", "1"}, {"Interface/Mask_BMP", "1"},
    {"Interface/Mask_JPG", "1"}, {"Interface/Mask_JPEG", "1"}, {"Interface/Mask_PNG", "1"},
    {"Interface/Mask_TIFF", "1"}, {"Interface/Mask_TIF", "1"}, {"Interface/AnalyzeSubFolders", "0"},
    {"Debugger/Debug", "0"}, {"Debugger/DebugTrace", "0"}, {"Debugger/DebugFolderLocation", ""},
};

void ExpectDefaults(const TQuorima& Quorima)
{
    const TQuorima defaults;
    EXPECT_EQ(Quorima.GridVisible(), defaults.GridVisible());
    EXPECT_EQ(Quorima.GridTop(), defaults.GridTop());
    EXPECT_EQ(Quorima.GridSteps(), defaults.GridSteps());
    EXPECT_EQ(Quorima.GridColor(), defaults.GridColor());
    EXPECT_EQ(Quorima.MaxUndoActionsCount(), defaults.MaxUndoActionsCount());
    EXPECT_EQ(Quorima.FileMasks(), defaults.FileMasks());
    EXPECT_EQ(Quorima.ScanFolderLocation(), defaults.ScanFolderLocation());
}

// Every stored setting away from its default.
void SetOtherValues(TQuorima& Quorima)
{
    Quorima.SetGridVisible(true);
    Quorima.SetGridTop(false);
    Quorima.SetSnapToGrid(true);
    Quorima.SetGridSteps({0.1f, 2.5f});
    Quorima.SetGridColor(0xFF102030u);
    Quorima.SetGSmoothingMode(2);
    Quorima.SetGTextRenderingHint(1);
    Quorima.SetAskOnDelete(false);
    Quorima.SetRaizeConflictName(false);
    Quorima.SetMaxUndoActionsCount(20);
    Quorima.SetScanFolderLocation(QStringLiteral("/srv/scans, 2024/Сканы"));
    Quorima.SetFileMasks(FileMaskBit(fmPNG) | FileMaskBit(fmTIF));
    Quorima.SetAnalyzeSubFoders(true);
    Quorima.Setdebug(true);
    Quorima.SetDebugTrace(true);
    Quorima.SetDebugFolderLocation(QStringLiteral("@debug;images"));
}

} // namespace

TEST_F(QuorimaRegistryTest, FirstRunWritesTheApplicationDefaults)
{
    EXPECT_EQ(Registry.LanguageIndex(), 0);
    TQuorima quorima;
    LoadSettings(quorima, Registry);
    ExpectDefaults(quorima);
    EXPECT_EQ(Stored(), kFirstRunValues);
    EXPECT_EQ(Registry.GridStepsX(), 1.0);
    EXPECT_EQ(Registry.GridColor(), 0x3F3F3F3Fu);
    EXPECT_EQ(Registry.FileMasks(), kAllFileMasks);
}

TEST_F(QuorimaRegistryTest, SettingsRoundTripThroughTheStore)
{
    TQuorima saved;
    SetOtherValues(saved);
    SaveSettings(saved, Registry);

    TQuorima loaded;
    LoadSettings(loaded, Registry);
    EXPECT_EQ(loaded.GridVisible(), saved.GridVisible());
    EXPECT_EQ(loaded.GridTop(), saved.GridTop());
    EXPECT_EQ(loaded.SnapToGrid(), saved.SnapToGrid());
    EXPECT_EQ(loaded.GridSteps(), saved.GridSteps());
    EXPECT_EQ(loaded.GridColor(), saved.GridColor());
    EXPECT_EQ(loaded.GSmoothingMode(), saved.GSmoothingMode());
    EXPECT_EQ(loaded.GTextRenderingHint(), saved.GTextRenderingHint());
    EXPECT_EQ(loaded.AskOnDelete(), saved.AskOnDelete());
    EXPECT_EQ(loaded.RaizeConflictName(), saved.RaizeConflictName());
    EXPECT_EQ(loaded.MaxUndoActionsCount(), saved.MaxUndoActionsCount());
    EXPECT_EQ(loaded.ScanFolderLocation(), saved.ScanFolderLocation());
    EXPECT_EQ(loaded.FileMasks(), saved.FileMasks());
    EXPECT_EQ(loaded.AnalyzeSubFoders(), saved.AnalyzeSubFoders());
    EXPECT_EQ(loaded.debug(), saved.debug());
    EXPECT_EQ(loaded.DebugTrace(), saved.DebugTrace());
    EXPECT_EQ(loaded.DebugFolderLocation(), saved.DebugFolderLocation());
}

TEST_F(QuorimaRegistryTest, DoublesReadBackExactly)
{
    for (double value : {0.1, 1.0 / 3.0, 2.5e-300, -1234567.890123, 0.0}) {
        Registry.SetGridStepsX(value);
        EXPECT_EQ(Registry.GridStepsX(), value);
    }
}

TEST_F(QuorimaRegistryTest, UndoDepthOfZeroOrBelowKeepsTheDefault)
{
    for (const char* stored : {"0", "-3"}) {
        SCOPED_TRACE(stored);
        SaveSettings(TQuorima(), Registry);
        File()->setValue(QStringLiteral("Interface/MaxUndoActionsCount"), QString::fromLatin1(stored));
        TQuorima quorima;
        LoadSettings(quorima, Registry);
        EXPECT_EQ(quorima.MaxUndoActionsCount(), 8);
        SaveSettings(quorima, Registry);
        EXPECT_EQ(Registry.MaxUndoActionsCount(), 8);
    }
}

TEST_F(QuorimaRegistryTest, RemovingSetupWritesTheDefaultsAgain)
{
    TQuorima changed;
    SetOtherValues(changed);
    SaveSettings(changed, Registry);
    File()->remove(QStringLiteral("Interface/Setup"));

    TQuorima next;
    LoadSettings(next, Registry);
    ExpectDefaults(next);
    EXPECT_EQ(Stored(), kFirstRunValues);
}

TEST_F(QuorimaRegistryTest, ApplicationObjectWritesItsUndoDepthAtOnce)
{
    TQuorima quorima;
    quorima.SetSettingsWriter(&Registry);
    quorima.SetMaxUndoActionsCount(12);
    EXPECT_EQ(Registry.MaxUndoActionsCount(), 12);
    quorima.SetMaxUndoActionsCount(0);
    EXPECT_EQ(Registry.MaxUndoActionsCount(), 12);
}

TEST_F(QuorimaRegistryTest, ValuesOfTheWrongKindReadAsAbsent)
{
    {
        const auto file = File();
        file->setValue(QStringLiteral("Interface/Setup"), QStringLiteral("yes"));
        file->setValue(QStringLiteral("Interface/GridColor"), QStringLiteral("blue"));
        file->setValue(QStringLiteral("Interface/MaxUndoActionsCount"), QStringLiteral("8.5"));
        file->setValue(QStringLiteral("Interface/GSmoothingMode"), QStringLiteral("4294967296"));
        file->setValue(QStringLiteral("Interface/GridStepX"), QByteArray(8, '\0'));
        file->setValue(QStringLiteral("Interface/GridStepY"), QStringLiteral("one"));
        file->setValue(QStringLiteral("Interface/ScanFolderLocation"), QStringList{"a", "b"});
        file->setValue(QStringLiteral("Interface/LanguageIndex"), QStringLiteral("4294967295"));
    }
    EXPECT_FALSE(Registry.InterfaceSetup());
    EXPECT_EQ(Registry.GridColor(), 0u);
    EXPECT_EQ(Registry.MaxUndoActionsCount(), 0);
    EXPECT_EQ(Registry.GSmoothingMode(), 0);
    EXPECT_EQ(Registry.GridStepsX(), 0.0);
    EXPECT_EQ(Registry.GridStepsY(), 0.0);
    EXPECT_EQ(Registry.ScanFolderLocation(), QString());
    // A 32-bit value reads as an Integer whatever its sign was written as.
    EXPECT_EQ(Registry.LanguageIndex(), -1);

    // Without a readable Setup mark the start is a first run.
    TQuorima quorima;
    LoadSettings(quorima, Registry);
    auto stored = Stored();
    stored.erase(QStringLiteral("Interface/LanguageIndex"));
    EXPECT_EQ(stored, kFirstRunValues);
}

TEST_F(QuorimaRegistryTest, SectionsKeepOneCaseAndSingleValuesStandAlone)
{
    EXPECT_FALSE(Registry.AutoMode());
    Registry.SetAutoMode(true);
    Registry.SetFileMasks(FileMaskBit(fmZWF) | FileMaskBit(fmJPEG));
    Registry.SetLanguageIndex(2);
    Registry.SetInstallPath(QStringLiteral("/opt/zentavio"));
    Registry.SetExecuteParam(QStringLiteral("a.zentavio b c"));
    EXPECT_TRUE(Registry.AutoMode());
    EXPECT_EQ(Registry.FileMasks(), FileMaskBit(fmZWF) | FileMaskBit(fmJPEG));
    EXPECT_EQ(Registry.LanguageIndex(), 2);
    EXPECT_EQ(Registry.InstallPath(), QStringLiteral("/opt/zentavio"));
    EXPECT_EQ(Registry.ExecuteParam(), QStringLiteral("a.zentavio b c"));
    EXPECT_EQ(File()->childGroups(), (QStringList{"Interface", "Scan", "Update"}));
    EXPECT_EQ(Stored().at("Interface/Mask_JPEG"), "1");
    EXPECT_EQ(Stored().at("Interface/Mask_JPG"), "0");
}

// A settings file that cannot be written stops nothing: the values hold for the run, the user
// hears of it once, and the file keeps what it held.
TEST_F(QuorimaRegistryTest, AStoreThatCannotBeWrittenWorksForTheRunAndTellsOnce)
{
    enum TWay { ReadOnly, Full, FolderInTheWay };
    for (const TWay way : {ReadOnly, Full, FolderInTheWay}) {
        TFullFolder disk;
        const bool readOnlyMount = way == ReadOnly && disk.OnTmpfs();
        if (way == ReadOnly && !readOnlyMount)
            continue; // only a mount is read-only for root
        SCOPED_TRACE(int(way));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, disk.Path());
        const QString file = disk.FilePath("Norlevanta/Zentavio.ini");
        TQuorimaRegistry store;
        QStringList told;
        store.OnCannotKeep = [&told](const QString& Name) { told << Name; };
        QByteArray before;
        if (way == FolderInTheWay) {
            ASSERT_TRUE(QDir().mkpath(file)); // a folder where the settings file belongs
        } else {
            store.SetLanguageIndex(lgTurkish);
            store.SetScanFolderLocation(QString::fromUtf8("/home/Gülnarə/Сканы"));
            QFile stored(file);
            ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
            before = stored.readAll();
            ASSERT_FALSE(before.isEmpty());
            if (readOnlyMount)
                ASSERT_TRUE(disk.MakeReadOnly());
            else
                disk.Fill();
        }
        TQuorima quorima;
        quorima.SetGridVisible(true);
        EXPECT_NO_THROW(LoadSettings(quorima, store)); // a first run writes the defaults
        EXPECT_NO_THROW(SaveSettings(quorima, store));
        store.SetLanguageIndex(lgRussian);
        EXPECT_EQ(told, QStringList{file});
        EXPECT_EQ(store.LanguageIndex(), lgRussian);
        EXPECT_TRUE(store.GridVisible());
        EXPECT_TRUE(store.InterfaceSetup());
        TQuorima next;
        LoadSettings(next, store);
        EXPECT_TRUE(next.GridVisible());
        EXPECT_EQ(told, QStringList{file});
        if (way != FolderInTheWay) {
            QFile stored(file);
            ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
            EXPECT_EQ(stored.readAll(), before);
            EXPECT_EQ(QDir(disk.FilePath("Norlevanta")).entryList(QDir::Files | QDir::Hidden), QStringList{"Zentavio.ini"});
        }
    }
}

// A disk with some room, but less than the settings file needs, stops its writes short without an
// error: the file must still hold either all the values or what it held before, whatever the room.
TEST_F(QuorimaRegistryTest, AValueWrittenWithLittleRoomLeavesTheFileWholeOrAsItWas)
{
    // A file beyond the write buffers, in our users' letters.
    QString folder = QString::fromUtf8("/home/Gülnarə/Сканы/İmtahan");
    while (folder.size() < 12000)
        folder += QString::fromUtf8("/Şəki-Ыйгын-%1").arg(folder.size());
    TFullFolder disk(qint64(1) << 20);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, disk.Path());
    const QString file = disk.FilePath("Norlevanta/Zentavio.ini");
    const auto content = [&file] {
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    };
    for (qint64 room = 0; room < 3 * 40960; room += 4096) {
        SCOPED_TRACE(room);
        disk.MakeRoom();
        {
            TQuorimaRegistry roomy;
            roomy.SetLanguageIndex(lgTurkish);
            roomy.SetScanFolderLocation(folder);
        }
        const QByteArray before = content();
        disk.LeaveRoom(room);
        TQuorimaRegistry store;
        bool told = false;
        store.OnCannotKeep = [&told](const QString&) { told = true; };
        store.SetScanFolderLocation(folder + u'2');
        EXPECT_EQ(store.ScanFolderLocation(), folder + u'2'); // for the run at least
        disk.MakeRoom();
        const QByteArray after = content();
        if (told) {
            EXPECT_TRUE(after == before) << "the file changed to " << after.size() << " bytes";
        } else {
            const QSettings stored(file, QSettings::IniFormat);
            EXPECT_TRUE(stored.value("Interface/ScanFolderLocation").toString() == folder + u'2')
                << "the file holds " << after.size() << " bytes";
            EXPECT_EQ(stored.value("Interface/LanguageIndex").toString(), "3");
        }
        EXPECT_EQ(QDir(disk.FilePath("Norlevanta")).entryList(QDir::Files | QDir::Hidden), QStringList{"Zentavio.ini"});
    }
    // The settings of the tests after this one are not on the folder that goes with it.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, fFolder.path());
}
