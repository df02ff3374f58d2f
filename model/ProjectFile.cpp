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

bool TQuorima::LoadFromFile(const QString& FileName, std::unique_ptr<TProject>* Replaced)
{
    if (!QFileInfo(FileName).isFile())
        return false;
    TWaitCursor cursor(TWaitCursor::Hourglass);
    ReadFromStream(InflateProject(ReadWholeFile(FileName)), Replaced);
    return true;
}

void TQuorima::LoadFromStreamZip(const QByteArray& LInput, std::unique_ptr<TProject>* Replaced)
{
    TWaitCursor cursor(TWaitCursor::Hourglass);
    ReadFromStream(InflateProject(LInput), Replaced);
}

void TQuorima::ReadFromStream(const QByteArray& Inflated, std::unique_ptr<TProject>* Replaced)
{
    TValueReader reader(Inflated);
    const int major = ReadHeader(reader);

    // The new project replaces the open one only once its whole record was read. Making and
    // filling it goes through setters that mark changes: a failed read owes the open project its
    // own mark back.
    const bool changed = fChanged;
    std::unique_ptr<TProject> previous = std::move(fProject);
    try {
        fProject = std::make_unique<TProject>(this); // records resolve their references through it
        fProject->ReadDataFromStream(true, reader, VersionOf(major));
    } catch (...) {
        fProject = std::move(previous);
        fChanged = changed;
        throw;
    }
    if (Replaced)
        *Replaced = std::move(previous);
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
