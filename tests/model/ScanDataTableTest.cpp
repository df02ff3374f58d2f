/*
 * These tests cover TScanDataTable, a table of text readings where the first write to a key wins,
 * and TScanDataTables, a set that owns such tables by key. A table is saved as a zlib stream
 * holding an identifier string followed by the table, and loading returns that identifier.
 * Damaged, oversized or non-zlib files must raise errors and leave the table's entries and
 * FullFileName unchanged. Some tests also check memory peaks and load times on large tables, but
 * skip those limits under sanitizers.
 */
#include "model/Errors.h"
#include "model/ScanDataTable.h"
#include "model/ValueStream.h"
#include "model/ZlibFrame.h"
#include "support/Hex.h"
#include "support/LargeProjects.h"
#include "support/PeakMemory.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed assertion returns only from this helper. The test that called it goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ScanDataTable, FirstReadingOfALinkWins)
{
    TScanDataTable table;
    // WriteValue returns true only when the key is new.
    EXPECT_TRUE(table.WriteValue("@Pages:Page1:Set1", "0100"));
    // A second write to the same key is refused and the first reading stays.
    EXPECT_FALSE(table.WriteValue("@Pages:Page1:Set1", "1111"));
    EXPECT_EQ(table.ReadValue("@Pages:Page1:Set1"), "0100");
    // A key with no entry reads as an empty string.
    EXPECT_EQ(table.ReadValue("@Pages:Page1:Set2"), "");
    table.UpdateValue("@Pages:Page1:Set1", "0010");
    // UpdateValue changes only existing keys. Set9 is not added, so the count stays 1.
    table.UpdateValue("@Pages:Page1:Set9", "1");
    EXPECT_EQ(table.ReadValue("@Pages:Page1:Set1"), "0010");
    EXPECT_EQ(table.DataTable().Count(), 1);
}

TEST(ScanDataTable, ZwfFileHoldsTheIdentifierAndTheTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.zwf");
    TScanDataTable table;
    table.WriteValue("@Pages:Page1:Set1", "0100");
    table.SaveToFile(path, "Exam|Page1|ABC");
    EXPECT_EQ(table.FullFileName, path);
    const QByteArray file = ReadFile(path);
    // The file begins with a zlib stream header.
    EXPECT_EQ(ToHex(file.left(2)), "78 01");
    EXPECT_EQ(ToHex(InflateZlib(file)),
              ToHex(HexBytes("06 0E \"Exam|Page1|ABC\" 01 02 01 06 11 \"@Pages:Page1:Set1\" 06 04 \"0100\" 00")));

    TScanDataTable back;
    // The entry already in back is replaced by the load, not merged, so only the file's single
    // entry remains.
    back.WriteValue("old", "entry");
    EXPECT_EQ(back.LoadFromFile(path), "Exam|Page1|ABC");
    EXPECT_EQ(back.FullFileName, path);
    EXPECT_EQ(back.DataTable().Count(), 1);
    EXPECT_EQ(back.ReadValue("@Pages:Page1:Set1"), "0100");

    TScanDataTable empty;
    empty.SaveToFile(path, "");
    // Even an empty table with an empty identifier writes a short record.
    EXPECT_EQ(ToHex(InflateZlib(ReadFile(path))), "12 00 00 00 00 01 02 00 00");
}

TEST(ScanDataTable, DamagedFilesRaiseAndChangeNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.zwf");
    TScanDataTable kept;
    kept.WriteValue("link", "1");
    // Set so the check can show that failed loads leave the name alone.
    kept.FullFileName = "before.zwf";
    // A missing file returns an empty identifier without throwing.
    EXPECT_EQ(kept.LoadFromFile(dir.filePath("missing.zwf")), "");

    const QByteArray good = HexBytes("06 01 \"X\" 01 02 02 06 01 \"a\" 06 01 \"1\" 06 01 \"b\" 06 01 \"0\" 00");
    const QByteArray zipped = DeflateZlib(good);
    const struct { const char* what; QByteArray bytes; } cases[] = {
        {"cut record", DeflateZlib(good.left(good.size() - 4))},
        {"cut zlib stream", zipped.left(zipped.size() - 5)},
        {"not zlib", "hello"},
        {"empty file", QByteArray()},
        {"duplicate key", DeflateZlib(HexBytes("06 01 \"X\" 01 02 02 06 01 \"a\" 06 01 \"1\" 06 01 \"a\" 06 01 \"0\" 00"))},
        {"negative count", DeflateZlib(HexBytes("06 01 \"X\" 01 02 FF 00"))},
        {"huge count", DeflateZlib(HexBytes("06 01 \"X\" 01 04 FF FF FF 7F 00"))},
        {"wrong tag", DeflateZlib(HexBytes("06 01 \"X\" 01 02 01 02 01 06 01 \"1\" 00"))},
    };
    for (const auto& c : cases) {
        WriteFile(path, c.bytes);
        // Each broken file throws, and the loop then checks that neither the name nor the old
        // entry changed.
        EXPECT_THROW(kept.LoadFromFile(path), EQuorimaError) << c.what;
        EXPECT_EQ(kept.FullFileName, "before.zwf") << c.what;
        EXPECT_EQ(kept.ReadValue("link"), "1") << c.what;
    }
}

TEST(ScanDataTable, ZwfFilesInflatingBeyondASheetAreRefusedCheaply)
{
    // The readings of a page of 5,000 sets load; 64 MiB of zeros is refused after a few MB.
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("Şagirdlər Ивановы.zwf"));
    TScanDataTable large;
    for (int i = 0; i < 5000; ++i)
        large.WriteValue(QStringLiteral("@Pages:Səhifə1:Qrup%1:Set%2").arg(i / 100).arg(i), QString(100, u'0'));
    large.SaveToFile(path, "Exam|Page1|ABC");
    TScanDataTable back;
    EXPECT_EQ(back.LoadFromFile(path), "Exam|Page1|ABC");
    EXPECT_EQ(back.DataTable().Count(), 5000);

    // A short record start followed by 64 MiB of zeros. It compresses small but inflates far past
    // the limit.
    WriteFile(path, DeflatedZeros(qsizetype(64) << 20, HexBytes("06 01 \"X\" 01 02 01 0C 00 00 00 04")));
    ResetPeakMemory();
    const double resident = ResidentMB();
    // The file and stream entry points both refuse the data, so each applies the inflated-size
    // limit.
    EXPECT_THROW(back.LoadFromFile(path), EFileError);
    EXPECT_THROW(back.Read_ZWF_FromStream(ReadFile(path)), EFileError);
    // Sanitizers add their own memory use, so the memory bound is checked only without them.
    if (!UnderSanitizer) {
        EXPECT_LT(PeakResidentMB() - resident, 40);
    }
    // The refused loads left the 5,000 entries read earlier.
    EXPECT_EQ(back.DataTable().Count(), 5000);
}

// The readings of a quarter of a million elements take little more than their characters: about
// twice the file's content once loaded, and less than four times at the peak of the load (over
// seven and eight times when each text was a string of its own, in a node-based hash).
TEST(ScanDataTable, AQuarterMillionReadingsLoadWithinAFewTimesTheirSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("Böyük cədvəl.zwf"));
    // The page number changes every 5,000 keys and the group every 100. The readings are 1 to 5
    // characters long.
    const auto key = [](int i) { return QString::fromUtf8("@Pages:Səhifə%1:Qrup%2:Set%3").arg(i / 5000 + 1).arg(i / 100).arg(i); };
    const auto value = [](int i) { return QStringLiteral("01000").left(1 + i % 5); };
    const int count = 250000;
    {
        TScanDataTable large;
        for (int i = 0; i < count; ++i)
            large.WriteValue(key(i), value(i));
        large.SaveToFile(path, "Exam|Page1|ABC");
    }
    // The size of the file's content once inflated, in MB, with inflation capped at
    // kMaxZwfInflatedSize. It is the yardstick for the memory bounds below.
    const double inflatedMB = double(InflateZlib(ReadFile(path), kMaxZwfInflatedSize).size()) / (1 << 20);
    QString header;
    const auto [back, taken] = LeastTaken(kMeasuredRuns, [&] {
        auto table = std::make_unique<TScanDataTable>();
        header = table->LoadFromFile(path);
        return table;
    });
    EXPECT_EQ(header, "Exam|Page1|ABC");
    ASSERT_EQ(back->DataTable().Count(), count);
    // The sample indices include 4999 and 5000, which sit on either side of a page change.
    // KeyAt(i) must match key(i), so the load keeps the insertion order.
    for (const int i : {0, 1, 4999, 5000, 123456, count - 1}) {
        EXPECT_EQ(back->DataTable().KeyAt(i), key(i));
        EXPECT_EQ(back->ReadValue(key(i)), value(i));
    }
    if (!UnderSanitizer) {
        // The held memory must stay under three times the inflated size, and the peak under five
        // times.
        EXPECT_LT(taken.HeldMB(), 3 * inflatedMB) << inflatedMB << " MB inflated";
        EXPECT_LT(taken.PeakMB(), 5 * inflatedMB) << inflatedMB << " MB inflated";
        // Under half a second on a quiet machine; more than two while other work keeps every core
        // busy.
        EXPECT_LT(taken.Milliseconds(), 5000);
    }
}

// A large file that is no zlib stream is refused by its first bytes, not read whole first.
TEST(ScanDataTable, LargeFilesThatAreNoStreamAreRefusedByTheirFirstBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("böyük.zwf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A file of 2 GiB of zero bytes. A zero first byte cannot start a zlib stream, so it can
        // be refused right away.
        ASSERT_TRUE(file.resize(qint64(2) << 30)); // sparse: no room taken on the disk
    }
    TScanDataTable table;
    TScanDataTables set(nullptr, nullptr);
    ResetPeakMemory();
    const double resident = ResidentMB();
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(table.LoadFromFile(path), EFileError);
    // The set's load refuses the file the same way.
    EXPECT_THROW(set.LoadFromFile(path), EFileError);
    if (!UnderSanitizer) {
        // Under a second and under 16 MB extra, so the file was not read whole.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_LT(PeakResidentMB() - resident, 16);
    }
}

TEST(ScanDataTables, SetOwnsItsTablesUnderUniqueKeys)
{
    TScanDataTables set(nullptr, nullptr);
    auto first = std::make_unique<TScanDataTable>();
    first->WriteValue("k", "v");
    TScanDataTable* firstRaw = first.get();
    // Taking ownership moves the table out of first, which leaves first null.
    EXPECT_TRUE(set.WriteValue("Exam|0011", first));
    EXPECT_EQ(first, nullptr);
    auto second = std::make_unique<TScanDataTable>();
    // A duplicate key is refused, and the table stays with the caller.
    EXPECT_FALSE(set.WriteValue("Exam|0011", second));
    EXPECT_NE(second, nullptr); // the caller keeps a table the set refused
    // Reading a key returns the owned table. A missing key returns null.
    EXPECT_EQ(set.ReadValue("Exam|0011"), firstRaw);
    EXPECT_EQ(set.ReadValue("other"), nullptr);

    QTemporaryDir dir;
    set.SaveToFile(dir.filePath("set.bin"));
    TScanDataTables back(nullptr, nullptr);
    // Save then load: the reloaded set holds the one table with its entry.
    back.LoadFromFile(dir.filePath("set.bin"));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.ReadValue("Exam|0011")->ReadValue("k"), "v");
    set.DeleteKey("Exam|0011");
    EXPECT_EQ(set.Count(), 0);
}
