// The project file of the application object: a zlib stream holding the header (versions, maker,
// title) and the project record.

#include "model/AtomicFile.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ValueStream.h"
#include "model/WaitCursor.h"
#include "model/ZlibFrame.h"

#include <QFileInfo>

namespace {

const QString kMaker = QStringLiteral("Norlevanta");
const QString kTitle = QStringLiteral("Quorima project file");

bool IsKnownVersion(int Major, int Minor)
{
    return (Major == 1 || Major == 2) && Minor == 0;
}

TFileVersion VersionOf(int Major)
{
    return Major == 1 ? TFileVersion::v1_0 : TFileVersion::v2_0;
}

// Reads and checks the header; the major version of a project this program reads.
int ReadHeader(TValueReader& Reader)
{
    Reader.ReadListBegin();
    const int major = Reader.ReadInteger();
    const int minor = Reader.ReadInteger();
    if (Reader.ReadString() != kMaker || Reader.ReadString() != kTitle)
        throw EQuorimaError::FromMessageRow(12);
    Reader.ReadListEnd();
    // A version this program cannot read is refused rather than loaded as nothing.
    if (!IsKnownVersion(major, minor))
        throw EQuorimaError::FromMessageRow(12);
    return major;
}

// A file that is no project is refused by the start of its content, before the rest is
// inflated: it may hold far more than any project. A header cut off by the end of the start is
// left to the reading of the whole.
void CheckProjectStart(const QByteArray& Start)
{
    TValueReader reader(Start);
    try {
        ReadHeader(reader);
    } catch (const EReadError& e) {
        if (!e.EndOfData())
            throw;
    }
}

QByteArray InflateProject(const QByteArray& Zipped)
{
    return InflateZlib(Zipped, InflateLimit(Zipped.size()), CheckProjectStart);
}

} // namespace

bool TQuorima::LoadFromFile(const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        return false;
    TWaitCursor cursor(TWaitCursor::Hourglass);
    ReadFromStream(InflateProject(ReadWholeFile(FileName)));
    return true;
}

void TQuorima::LoadFromStreamZip(const QByteArray& LInput)
{
    TWaitCursor cursor(TWaitCursor::Hourglass);
    ReadFromStream(InflateProject(LInput));
}

void TQuorima::ReadFromStream(const QByteArray& Inflated)
{
    TValueReader reader(Inflated);
    const int major = ReadHeader(reader);

    // The new project replaces the open one only once its whole record was read.
    auto project = std::make_unique<TProject>(this);
    std::unique_ptr<TProject> previous = std::move(fProject);
    fProject = std::move(project); // records resolve their references through the open project
    try {
        fProject->ReadDataFromStream(true, reader, VersionOf(major));
    } catch (...) {
        fProject = std::move(previous);
        throw;
    }
}

void TQuorima::WriteToStream(int _Major, int _Minor, TValueWriter& Stream) const
{
    Stream.WriteListBegin();
    Stream.WriteInteger(_Major);
    Stream.WriteInteger(_Minor);
    Stream.WriteString(kMaker);
    Stream.WriteString(kTitle);
    Stream.WriteListEnd();
    if (IsKnownVersion(_Major, _Minor) && fProject)
        fProject->WriteDataToStream(Stream, VersionOf(_Major));
}

QByteArray TQuorima::SaveToStreamZip(int _Major, int _Minor) const
{
    TWaitCursor cursor(TWaitCursor::Hourglass);
    TValueWriter writer;
    WriteToStream(_Major, _Minor, writer);
    return DeflateZlib(writer.Data());
}

void TQuorima::SaveToFile(int _Major, int _Minor, const QString& FileName) const
{
    SaveFileAtomically(FileName, SaveToStreamZip(_Major, _Minor));
}
