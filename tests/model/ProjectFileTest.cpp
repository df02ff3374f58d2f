#include "model/Container.h"
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/PageActionManager.h"
#include "model/Style.h"
#include "model/Page.h"
#include "model/Table.h"
#include "model/VisualSet.h"
#include "model/ZlibFrame.h"
#include "support/Hex.h"
#include "support/LargeProjects.h"
#include "support/ModelFixture.h"
#include "support/PeakMemory.h"
#include "support/Sanitizers.h"
#include "support/SampleProject.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr const char* kHeader20 = "01 02 02 02 00 06 0A \"Norlevanta\" 06 14 \"Quorima project file\" 00";

class ProjectFile : public TModelFixture {
protected:
    void FillProject() { FillSampleProject(Quorima); }

    QByteArray Inflated(int Major, int Minor) { return InflateZlib(Quorima.SaveToStreamZip(Major, Minor)); }

    void ExpectFailureKeepsProject(const QByteArray& Zipped, const QString& Message)
    {
        TProject* before = Quorima.Project();
        try {
            Quorima.LoadFromStreamZip(Zipped);
            ADD_FAILURE() << "no error for " << Message.toStdString();
        } catch (const EQuorimaError& e) {
            EXPECT_EQ(e.Message(), Message);
        }
        EXPECT_EQ(Quorima.Project(), before);
    }

    static QByteArray Zip(const char* InflatedHex) { return DeflateZlib(HexBytes(InflatedHex)); }
};

} // namespace

TEST_F(ProjectFile, StartsWithTheZlibFrameAndTheHeader)
{
    const QByteArray zipped = Quorima.SaveToStreamZip(2, 0);
    EXPECT_EQ(ToHex(zipped.left(2)), "78 01");
    EXPECT_EQ(ToHex(InflateZlib(zipped).left(HexBytes(kHeader20).size())), ToHex(HexBytes(kHeader20)));
    // Any other version is a header alone.
    EXPECT_EQ(ToHex(Inflated(3, 0)), ToHex(HexBytes("01 02 03 02 00 06 0A \"Norlevanta\" 06 14 \"Quorima project file\" 00")));
}

TEST_F(ProjectFile, Version20RoundTripsByteForByte)
{
    FillProject();
    const QByteArray first = Quorima.SaveToStreamZip(2, 0);
    TQuorima other;
    other.LoadFromStreamZip(first);
    ASSERT_NE(other.Project(), nullptr);
    EXPECT_EQ(other.Project()->Name(), "Exam");
    EXPECT_EQ(other.Project()->examname(), QString::fromUtf8("Riyaziyyat imtahanı"));
    EXPECT_EQ(other.Project()->TranslateChars(), (QStringList{"ə=e", "ı=i"}));
    EXPECT_EQ(other.Project()->TotalResultTableName(), "Results");
    auto* image = dynamic_cast<TImageStyle*>(other.Project()->ImageStylesContainer()->GetItem(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ImageStream(), "not a picture"); // undecodable bytes are kept as they are
    EXPECT_TRUE(image->GetGPImage().isNull());
    EXPECT_EQ(ToHex(InflateZlib(other.SaveToStreamZip(2, 0))), ToHex(InflateZlib(first)));
}

TEST_F(ProjectFile, Version10LacksTheNewMembers)
{
    FillProject();
    const QByteArray v10 = Quorima.SaveToStreamZip(1, 0);
    EXPECT_EQ(uint8_t(InflateZlib(v10)[2]), 1);
    TQuorima other;
    other.LoadFromStreamZip(v10);
    EXPECT_FALSE(other.Project()->ExistsDesignKey());
    EXPECT_TRUE(other.Project()->DesignKey().isEmpty());
    EXPECT_FALSE(other.Project()->ExistsTotalResultTable());
    EXPECT_TRUE(other.Project()->TotalResultTableName().isEmpty());
    EXPECT_EQ(other.Project()->FeelingOfScan(), 65.5f);
}

TEST_F(ProjectFile, EmptyTextsAndLinesAreEmptyWideStrings)
{
    const QByteArray inflated = Inflated(2, 0);
    // The project record opens with its header and the exam name, an empty wide string.
    const QByteArray record = inflated.mid(HexBytes(kHeader20).size());
    EXPECT_TRUE(record.startsWith(HexBytes("01 01 00 00 00 01 12 00 00 00 00 09 00 01 12 00 00 00 00 11")));
    // TranslateChars with no lines closes the file as an empty string.
    EXPECT_TRUE(inflated.endsWith(HexBytes("00 12 00 00 00 00")));
}

TEST_F(ProjectFile, TranslateCharsAreLinesEndingInCrLf)
{
    Project->SetTranslateChars({"a=b", "c=d"});
    EXPECT_TRUE(Inflated(2, 0).endsWith(HexBytes("06 0A \"a=b\" 0D 0A \"c=d\" 0D 0A")));
}

TEST_F(ProjectFile, BadHeadersLeaveTheOpenProjectAlone)
{
    const QString invalid = "Invalid property value";
    const QString identification = "Project identification error!";
    ExpectFailureKeepsProject(Zip("01 02 02 02 00 06 0A \"norlevanta\" 06 14 \"Quorima project file\" 00"), identification);
    ExpectFailureKeepsProject(Zip("01 02 02 02 00 06 0A \"Norlevanta\" 06 14 \"Quorima Project file\" 00"), identification);
    ExpectFailureKeepsProject(Zip("01 02 02 02 01 06 0A \"Norlevanta\" 06 14 \"Quorima project file\" 00"), identification);
    ExpectFailureKeepsProject(Zip("01 02 03 02 00 06 0A \"Norlevanta\" 06 14 \"Quorima project file\" 00"), identification);
    ExpectFailureKeepsProject(Zip("00 02 02 02 00"), invalid);
    ExpectFailureKeepsProject(Zip("01 06 01 32 02 00"), invalid);
    ExpectFailureKeepsProject(Zip("01 02 02 02 00 06 0A \"Norlevanta\""), "Stream read error");
    ExpectFailureKeepsProject(Zip(kHeader20), "Stream read error");
}

TEST_F(ProjectFile, DamagedContentLeavesTheOpenProjectAlone)
{
    FillProject();
    const QByteArray good = Quorima.SaveToStreamZip(2, 0);
    const QByteArray inflated = InflateZlib(good);
    Quorima.SetProject(std::make_unique<TProject>(&Quorima));
    TProject* before = Quorima.Project();

    // Every cut of the record fails as a short stream.
    for (qsizetype cut = HexBytes(kHeader20).size(); cut < inflated.size(); cut += 7)
        EXPECT_THROW(Quorima.LoadFromStreamZip(DeflateZlib(inflated.left(cut))), EReadError) << cut;
    // Damaged and cut zlib data.
    QByteArray flipped = good;
    flipped[10] = char(flipped[10] ^ 0x5A);
    EXPECT_THROW(Quorima.LoadFromStreamZip(flipped), EQuorimaError);
    EXPECT_THROW(Quorima.LoadFromStreamZip(good.left(good.size() / 2)), EFileError);
    EXPECT_THROW(Quorima.LoadFromStreamZip(QByteArray()), EFileError);
    EXPECT_THROW(Quorima.LoadFromStreamZip("plain text, no zlib"), EFileError);
    EXPECT_EQ(Quorima.Project(), before);
}

// Reading a record makes styles, layers and containers through setters that mark changes: a read
// that fails part way must not leave the untouched project marked changed (nor unmark it).
TEST_F(ProjectFile, AFailedLoadKeepsTheChangeMarkOfTheOpenProject)
{
    FillProject();
    const QByteArray inflated = InflateZlib(Quorima.SaveToStreamZip(2, 0));
    for (const bool changed : {false, true}) {
        Quorima.SetChanged(changed);
        for (qsizetype cut = HexBytes(kHeader20).size(); cut < inflated.size(); cut += 97) {
            EXPECT_THROW(Quorima.LoadFromStreamZip(DeflateZlib(inflated.left(cut))), EReadError);
            EXPECT_EQ(Quorima.Changed(), changed) << cut;
        }
    }
}

TEST_F(ProjectFile, LargeProjectsReadWhileInflatingAreWholeOrRefused)
{
    // Megabytes of content, read while the rest of it is inflated.
    FillProject();
    for (int page = 0; page < 4; ++page)
        AddSetsPage(*Project, 300);
    AddResultsTable(*Project, 50000);
    const QByteArray good = Quorima.SaveToStreamZip(2, 0);
    const QByteArray content = InflateZlib(good);
    ASSERT_GT(content.size(), 4 << 20);
    TQuorima other;
    other.LoadFromStreamZip(good);
    EXPECT_EQ(InflateZlib(other.SaveToStreamZip(2, 0)), content);

    // Damage far from the start shows only once much of the content was read; the open project,
    // and its change mark, stay as they were.
    QByteArray checksum = good;
    checksum[checksum.size() - 1] = char(checksum[checksum.size() - 1] ^ 0x01);
    QByteArray flipped = good;
    for (qsizetype at = good.size() * 3 / 4; at < good.size() * 3 / 4 + 64; ++at)
        flipped[at] = char(flipped[at] ^ 0xA5);
    const struct { const char* what; QByteArray file; } cases[] = {
        {"wrong checksum", checksum},
        {"cut in the middle", good.left(good.size() / 2)},
        {"bytes changed late", flipped},
    };
    TProject* before = other.Project();
    other.SetChanged(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(other.LoadFromStreamZip(c.file), EQuorimaError);
        EXPECT_EQ(other.Project(), before);
        EXPECT_FALSE(other.Changed());
    }
    try {
        other.LoadFromStreamZip(checksum);
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "The compressed data is damaged!");
    }
}

TEST_F(ProjectFile, InflatedSizeIsCapped)
{
    const QByteArray bomb = DeflateZlib(QByteArray(4096, 'x'));
    EXPECT_THROW(InflateZlib(bomb, 1000), EFileError);
    EXPECT_EQ(InflateZlib(bomb, 4096).size(), 4096);
    // Nothing is written that the cap would refuse on reading.
    try {
        DeflateZlib(QByteArray(4097, 'x'), 4096);
        ADD_FAILURE() << "content over the cap was compressed";
    } catch (const EQuorimaError& error) {
        EXPECT_EQ(error.MessageRow(), 208);
    }

    const struct { qsizetype zipped, limit; } cases[] = {
        {0, qsizetype(16) << 20}, {1000, qsizetype(16) << 20}, {qsizetype(1) << 20, qsizetype(256) << 20},
        {qsizetype(4) << 20, qsizetype(1) << 30}, {qsizetype(100) << 20, qsizetype(1) << 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InflateLimit(c.zipped), c.limit) << c.zipped;
}

TEST_F(ProjectFile, ContentAsCompressibleAsTheProgramWritesLoads)
{
    // Deflate at the program's level packs a picture of one colour tighter than anything else.
    auto* picture = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    picture->LoadFromBytes(QByteArray(qsizetype(40) << 20, '\xFF'));
    auto* blank = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    blank->LoadFromBytes(QByteArray(qsizetype(24) << 20, '\0'));
    const QByteArray zipped = Quorima.SaveToStreamZip(2, 0);

    TQuorima other;
    other.LoadFromStreamZip(zipped);
    const TContainer* styles = other.Project()->ImageStylesContainer();
    ASSERT_EQ(styles->Count(), 2);
    EXPECT_TRUE(static_cast<const TImageStyle*>(styles->GetItem(0))->ImageStream() == picture->ImageStream());
    EXPECT_TRUE(static_cast<const TImageStyle*>(styles->GetItem(1))->ImageStream() == blank->ImageStream());
}

TEST_F(ProjectFile, FilesThatInflateFarBeyondAProjectAreRefusedEarly)
{
    // 64 MiB of zeros in 64 KB: without a project's header, after another maker's header, and
    // after a header and the start of a record whose first text claims them all. The inflating
    // may run its lead of 4 MiB and a step of 1 MiB ahead of a reading that a busy machine holds
    // back, and what it made is copied once on its way to the reading: a refusal at the first
    // bytes costs up to about three times that.
    const qsizetype zeros = qsizetype(64) << 20;
    const double leadMB = 5;
    const struct { const char* what; QByteArray file; const char* error; double costMB; } cases[] = {
        {"zeros", DeflatedZeros(zeros), "Invalid property value", 3 * leadMB},
        {"not our maker", DeflatedZeros(zeros, HexBytes(kHeader20).replace("Norlevanta", "Norlevantx")),
         "Project identification error!", 3 * leadMB},
        {"a text of zeros", DeflatedZeros(zeros, ProjectStartClaimingText(uint32_t(zeros))),
         "The compressed data is too large to be read!", 40},
    };
    FillProject();
    TProject* before = Quorima.Project();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPeakMemory();
        const double resident = ResidentMB();
        try {
            Quorima.LoadFromStreamZip(c.file);
            ADD_FAILURE() << "no error";
        } catch (const EQuorimaError& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        if (!UnderSanitizer) {
            EXPECT_LT(PeakResidentMB() - resident, c.costMB);
        }
        EXPECT_EQ(Quorima.Project(), before);
    }
    // A header cut off at the end of the content is still the reading's own error.
    ExpectFailureKeepsProject(DeflateZlib(HexBytes(kHeader20).chopped(3)), "Stream read error");
}

TEST_F(ProjectFile, FilesAreWrittenAtomically)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("exam.zentavio");
    EXPECT_FALSE(Quorima.LoadFromFile(path)); // nothing there: nothing happens
    FillProject();
    Quorima.SaveToFile(2, 0, path);
    TQuorima other;
    EXPECT_TRUE(other.LoadFromFile(path));
    EXPECT_EQ(other.Project()->DesignKey(), "KEY");

    // Saves that cannot be made raise and touch nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_THROW(Quorima.SaveToFile(2, 0, dir.filePath("folder")), EFileError);
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    EXPECT_THROW(Quorima.SaveToFile(2, 0, dir.filePath("missing/exam.zentavio")), EFileError);
}

namespace {

void WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(Bytes), Bytes.size());
}

// Random bytes, the same every run: what follows a stream is not counted, nor read.
QByteArray Noise(qsizetype Size)
{
    QByteArray bytes(Size, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (char& byte : bytes) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        byte = char(state);
    }
    return bytes;
}

} // namespace

// Small files made to cost much are refused within a second and a few megabytes, and the open
// project stays as it was.
TEST_F(ProjectFile, HostileFilesAreRefusedQuicklyAndCheaply)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("hücum.zentavio"));
    const qsizetype text = qsizetype(128) << 20;
    const QByteArray bomb = DeflatedZeros(text, ProjectStartClaimingText(uint32_t(text)));
    // A file of 2 GiB that holds nothing, sparse on the disk.
    const auto sparse = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    };
    const struct {
        const char* what;
        std::function<void()> make;
        const char* error;
    } cases[] = {
        // The text is packed tighter than anything the program writes; the noise after the stream
        // must not count as compressed bytes that would allow it.
        {"a text packed a thousand to one, then noise", [&] { WriteFile(path, bomb + Noise(4 * bomb.size())); },
         "The compressed data is too large to be read!"},
        // A text that claims more than the file may inflate to: refused before any waiting.
        {"a text claiming more than the file may hold",
         [&] { WriteFile(path, DeflateZlib(ProjectStartClaimingText(uint32_t(text)) + "x")); },
         "The compressed data is too large to be read!"},
        // A claim beyond what any file may hold, ahead of a long stream: refused before it is inflated.
        {"a text claiming more than any file may hold, then a long stream",
         [&] { WriteFile(path, DeflatedZeros(2 * text, ProjectStartClaimingText(1500000000u))); },
         "The compressed data is too large to be read!"},
        {"2 GiB that are no stream", sparse, "The compressed data is damaged!"},
    };
    FillProject();
    TProject* before = Quorima.Project();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        ResetPeakMemory();
        const double resident = ResidentMB();
        QElapsedTimer clock;
        clock.start();
        try {
            Quorima.LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const EQuorimaError& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        if (!UnderSanitizer) {
            EXPECT_LT(PeakResidentMB() - resident, 40);
            EXPECT_LT(clock.elapsed(), 1000);
        }
        EXPECT_EQ(Quorima.Project(), before);
    }
}

// The content grows as it is inflated: a valid project opens where the address space is far short
// of the most that its file might inflate to (a gigabyte, by the ratio alone).
TEST_F(ProjectFile, AProjectOpensWithLittleAddressSpace)
{
    if (UnderSanitizer)
        GTEST_SKIP() << "the sanitizers' shadow memory takes terabytes of address space";
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("İmtahan.zentavio"));
    auto* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
    TField* field = table->AddField();
    const QByteArray noise = Noise(qsizetype(5) << 20).toBase64();
    for (qsizetype at = 0; at < noise.size(); at += 64)
        field->Data().append(QString::fromLatin1(noise.mid(at, 64)));
    Quorima.SaveToFile(2, 0, path);
    ASSERT_GE(QFileInfo(path).size(), qint64(4) << 20);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Few arenas, so that the threads' malloc arenas do not take the room themselves.
            mallopt(M_ARENA_MAX, 2);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = rlim_t(VirtualMB() + 512) << 20;
            setrlimit(RLIMIT_AS, &limit);
            TQuorima other;
            try {
                other.LoadFromFile(path);
                std::_Exit(other.Project()->TablesContainer()->Count() == Project->TablesContainer()->Count() ? 0 : 2);
            } catch (const EQuorimaError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::_Exit(1);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

// A table of many rows of students' results takes less than twice and a half its part of the
// file once loaded (close to three times when the texts' blocks kept their room to grow), and
// the load holds little more besides than the content it reads.
TEST_F(ProjectFile, ATableOfManyRowsLoadsWithinAFewTimesItsSize)
{
    AddResultsTable(*Project, 200000);
    const QByteArray zipped = Quorima.SaveToStreamZip(2, 0);
    const double inflatedMB = double(InflateZlib(zipped).size()) / (1 << 20);
    const auto [loaded, taken] = LeastTaken(kMeasuredRuns, [&] {
        auto quorima = std::make_unique<TQuorima>();
        quorima->LoadFromStreamZip(zipped);
        return quorima;
    });
    const auto* table = static_cast<const TTable*>(loaded->Project()->TablesContainer()->GetItem(0));
    ASSERT_EQ(table->RowsCount(), 200000);
    EXPECT_EQ(table->GetFieldByIndex(1)->Data().at(123457), QString::fromUtf8("Иванова Мария 20576"));
    if (!UnderSanitizer) {
        EXPECT_LT(taken.HeldMB(), 2.3 * inflatedMB) << inflatedMB << " MB inflated";
        EXPECT_LT(taken.PeakMB(), 4.5 * inflatedMB) << inflatedMB << " MB inflated";
        // A third of a second on a quiet machine.
        EXPECT_LT(taken.Milliseconds(), 3000);
    }
}

// Small files of much content, packed no tighter than the program packs, load within a few times
// their content and within a few seconds while other work keeps every core busy (a few hundred
// milliseconds on a quiet machine): a column of millions of empty rows beside one the load pads
// to its length, set labels and translation lines of millions of line breaks. A load that fails
// gives back what it took.
TEST_F(ProjectFile, ContentOfMillionsOfSmallPiecesLoadsWithinAFewTimesItsSize)
{
    auto* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
    table->AddField()->Data().append(QStringLiteral("@rows@"));
    table->AddField(); // padded to the other's length
    TPage* page = AddSetsPage(*Project, 1);
    auto* set = static_cast<TVisualSet*>(page->GetItem(0));
    set->CharSet().SetCharsText(QStringLiteral("@labels@"));
    Project->SetTranslateChars({QStringLiteral("@lines@")});
    const QByteArray content = InflateZlib(Quorima.SaveToStreamZip(2, 0));
    const auto littleEndian = [](qint64 Value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(qint32(Value), bytes.data());
        return bytes;
    };
    // A quarter of what a file of half a megabyte holds: the bounds are ratios, and five seconds are
    // ample for this much.
    const qint64 rows = qint64(16) << 20, breaks = qint64(8) << 20;
    const struct {
        const char* what;
        const char* marker;
        QByteArray before; // what takes the place of the stored marker, ahead of the repeats
        QByteArray unit;
        qint64 count;
        std::function<qint64(const TQuorima&)> read;
    } cases[] = {
        // The row count stands in front of the marker's list: "vaList, 1, vaNull, vaList".
        {"rows", "@rows@", "\x01\x04" + littleEndian(rows) + QByteArray("\x00\x01", 2), QByteArray("\x06\x00", 2), rows,
         [](const TQuorima& Q) {
             const auto* t = static_cast<const TTable*>(Q.Project()->TablesContainer()->GetItem(0));
             return t->GetFieldByIndex(1)->Data().size() == t->RowsCount() ? qint64(t->RowsCount()) : -1;
         }},
        {"labels", "@labels@\r\n", "\x0C" + littleEndian(breaks), "\n", breaks,
         [](const TQuorima& Q) {
             const auto* p = static_cast<const TPage*>(Q.Project()->PageContainer()->GetItem(0));
             return qint64(static_cast<const TVisualSet*>(p->GetItem(0))->CharSet().Count());
         }},
        {"translation lines", "@lines@\r\n", "\x0C" + littleEndian(breaks), "\n", breaks,
         [](const TQuorima& Q) { return qint64(Q.Project()->TranslateChars().size()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray after;
        QByteArray start = ContentWithout(content, QString::fromUtf8(c.marker), &after);
        if (c.before.startsWith('\x01'))
            start.chop(5); // the count of one row and the list's start, written anew in before
        const QByteArray file = DeflatedRepeats(start + c.before, c.unit, c.count, after);
        const double inflatedMB = double(start.size() + c.before.size() + c.unit.size() * c.count + after.size()) / (1 << 20);
        ASSERT_LT(file.size(), inflatedMB * (1 << 20) / 200); // as small as the program packs
        // A load cut short inside the list, or after the whole list was read (where something follows
        // it), leaves nothing behind, on this thread or another. Counted in the heap's live
        // allocations: the inflating runs on whichever background thread is idle, and the freed
        // blocks each thread's allocator arena keeps for later would count, as resident memory, once
        // per thread.
        {
            QList<QByteArray> cuts{DeflatedRepeats(start + c.before, c.unit, c.count / 2, {})};
            if (!after.isEmpty())
                cuts.append(DeflatedRepeats(start + c.before, c.unit, c.count, after.left(after.size() / 2)));
            TQuorima failing;
            const double held = HeapInUseMB();
            for (const QByteArray& cut : cuts) {
                EXPECT_THROW(failing.LoadFromStreamZip(cut), EQuorimaError);
            }
            if (!UnderSanitizer) {
                EXPECT_LT(HeapInUseMB() - held, 32);
            }
        }
        TQuorima loaded;
        ResetPeakMemory();
        const double resident = ResidentMB();
        QElapsedTimer clock;
        clock.start();
        loaded.LoadFromStreamZip(file);
        const qint64 elapsed = clock.elapsed();
        EXPECT_EQ(c.read(loaded), c.count);
        if (!UnderSanitizer) {
            EXPECT_LT(PeakResidentMB() - resident, 4 * inflatedMB) << inflatedMB << " MB inflated";
            EXPECT_LT(elapsed, 5000);
        }
    }
}

// A page whose elements all bear one name opens in time linear in their number: as a page of the
// open project, whose undo snapshot copies them with numbered names (Q, Q1, Q2 ...), and as the
// page of a project stored among a page's children, which is read and let go without a snapshot,
// in half the memory. Half a second for each on a quiet machine.
TEST_F(ProjectFile, PagesOfManyElementsOfOneNameOpenWithinSeconds)
{
    constexpr int kSets = 100000;
    TQuorima stored;
    stored.SetProject(std::make_unique<TProject>(&stored));
    AddSetsPageOfOneName(*stored.Project(), kSets, QStringLiteral("Q"));
    const auto firstPage = [](const TQuorima& Q) { return static_cast<const TPage*>(Q.Project()->PageContainer()->GetItem(0)); };
    const struct {
        const char* where;
        QByteArray file;
        std::function<void(const TQuorima&)> check;
    } cases[] = {
        {"the open project's page", stored.SaveToStreamZip(2, 0),
         [&](const TQuorima& Q) {
             const TPage* page = firstPage(Q);
             ASSERT_EQ(page->Count(), kSets);
             EXPECT_EQ(page->GetItem(kSets - 1)->Name(), "Q");
             EXPECT_EQ(page->GetNewName("Q"), "Q1");
             const TPage* snapshot = Q.Project()->PageActionManager(page->Name())->Snapshot(0);
             ASSERT_EQ(snapshot->Count(), kSets);
             for (int i : {0, 1, 2, 9, 10, kSets - 1})
                 EXPECT_EQ(snapshot->GetItem(i)->Name(), i == 0 ? QStringLiteral("Q") : u'Q' + QString::number(i));
             EXPECT_EQ(snapshot->GetNewName("Q"), u'Q' + QString::number(kSets));
         }},
        {"a project stored in a page", DeflateZlib(ContentWithStoredProject(*stored.Project())),
         [&](const TQuorima& Q) {
             EXPECT_EQ(firstPage(Q)->Count(), 0);
             EXPECT_EQ(Q.Project()->ActionManager().Count(), 1);
         }},
    };
    std::vector<TMemoryTaken> taken;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto [loaded, least] = LeastTaken(kMeasuredRuns, [&] {
            auto quorima = std::make_unique<TQuorima>();
            quorima->LoadFromStreamZip(c.file);
            return quorima;
        });
        c.check(*loaded);
        EXPECT_LT(least.Milliseconds(), 30000);
        taken.push_back(least);
    }
    // The page and its snapshot are held after the first; the second holds one page at its most.
    if (!UnderSanitizer) {
        EXPECT_LT(taken[1].PeakMB(), 0.75 * taken[0].HeldMB());
    }
}
