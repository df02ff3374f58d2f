#include "scripting/TextFileLines.h"

#include "model/AtomicFile.h"
#include "model/RegularFile.h"
#include "model/ValueStream.h"
#include "scripting/QuorimaLua.h"

#include <QFile>
#include <QStringDecoder>

#include <memory>
#include <optional>

namespace {

constexpr qsizetype kSlice = qsizetype(1) << 20;

// A file opened for reading, a slice at a time.
class TSlices {
public:
    explicit TSlices(const QString& FileName) : fFileName(FileName), fBuffer(std::make_unique_for_overwrite<char[]>(kSlice))
    {
        OpenRegularFileOrFail(fFile, FileName);
    }
    // The next slice; empty at the end of the file.
    QByteArrayView Next()
    {
        const qint64 read = fFile.read(fBuffer.get(), kSlice);
        if (read < 0)
            throw CannotReadError(fFileName, fFile.errorString());
        return {fBuffer.get(), qsizetype(read)};
    }
    void Rewind()
    {
        if (!fFile.seek(0))
            throw CannotReadError(fFileName, fFile.errorString());
    }

private:
    const QString fFileName;
    QFile fFile;
    std::unique_ptr<char[]> fBuffer;
};

// The lines of a text that arrives in parts, as SplitLines gives them; the line at hand is held
// to the run's memory.
class TLineSplitter {
public:
    TLineSplitter(TQuorimaLua& Host, const std::function<void(QString&)>& Line) : fHeld(Host), fLine(Line) {}

    void Add(QStringView Text)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < Text.size(); ++i) {
            const QChar c = Text[i];
            if (c != u'\r' && c != u'\n')
                continue;
            const bool secondOfPair = c == u'\n' && fAfterCr && i == start && fPending.isEmpty();
            fAfterCr = c == u'\r';
            if (!secondOfPair) {
                Append(Text.sliced(start, i - start));
                fLine(fPending);
                fPending.resize(0);
            }
            start = i + 1;
        }
        if (start < Text.size()) {
            fAfterCr = false;
            Append(Text.sliced(start));
        }
    }
    void Finish()
    {
        if (!fPending.isEmpty())
            fLine(fPending);
    }

private:
    void Append(QStringView Text)
    {
        const qsizetype size = fPending.size() + Text.size();
        if (size > fRoom) {
            const qsizetype room = std::max(size, 2 * fRoom);
            fHeld.Charge(2 * size_t(room - fRoom));
            fRoom = room;
            fPending.reserve(room);
        }
        fPending += Text;
    }

    TQuorimaLua::THeldMemory fHeld;
    const std::function<void(QString&)>& fLine;
    QString fPending;
    qsizetype fRoom = 0; // the characters charged for fPending
    bool fAfterCr = false;
};

// Whether the rest of a file is UTF-8 throughout; a sequence cut by the file's end is none.
bool IsUtf8(TSlices& Slices, TQuorimaLua& Host)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const auto decoded = std::make_unique_for_overwrite<QChar[]>(size_t(utf8.requiredSpace(kSlice)));
    for (QByteArrayView slice = Slices.Next(); !slice.isEmpty() && !utf8.hasError(); slice = Slices.Next()) {
        utf8.appendToBuffer(decoded.get(), slice);
        Host.Look();
    }
    // A line break completes no sequence: one still open makes an error.
    utf8.appendToBuffer(decoded.get(), "\n");
    return !utf8.hasError();
}

} // namespace

void ReadTextFileLines(const QString& FileName, TQuorimaLua& Host, const std::function<void(QString&)>& Line)
{
    TQuorimaLua::THeldMemory slices(Host);
    slices.Charge(size_t(kSlice) * 5); // the bytes of a slice, its characters, their check
    TSlices file(FileName);
    std::optional<QStringDecoder> decoder;
    if (const auto encoding = QStringConverter::encodingForData(file.Next()))
        decoder.emplace(*encoding);
    file.Rewind();
    if (!decoder && IsUtf8(file, Host))
        decoder.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    file.Rewind();
    TLineSplitter lines(Host, Line);
    QString text;
    for (QByteArrayView slice = file.Next(); !slice.isEmpty(); slice = file.Next()) {
        if (decoder) {
            text = (*decoder)(slice);
        } else {
            text.resize(0);
            AppendAnsi(text, slice.data(), slice.size());
        }
        lines.Add(text);
        Host.Look();
    }
    lines.Finish();
}
