#include "model/Container.h"
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/Style.h"
#include "model/ZlibFrame.h"
#include "support/Hex.h"
#include "support/LargeProjects.h"
#include "support/ModelFixture.h"
#include "support/PeakMemory.h"
#include "support/Sanitizers.h"
#include "support/SampleProject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    // after a header and the start of a record whose first text claims them all.
    const qsizetype zeros = qsizetype(64) << 20;
    const struct { const char* what; QByteArray file; const char* error; double costMB; } cases[] = {
        {"zeros", DeflatedZeros(zeros), "Invalid property value", 8},
        {"not our maker", DeflatedZeros(zeros, HexBytes(kHeader20).replace("Norlevanta", "Norlevantx")),
         "Project identification error!", 8},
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
