#pragma once

#include <QByteArray>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

// The zlib wrapper (RFC 1950) around project and ZWF files: deflate at level 1, window bits 15,
// memory level 8, default strategy.

// How far each kind of file may inflate. Deflate at the program's level (the fastest) never packs
// more than about 230 bytes into one, even for a picture of one colour, so content beyond 256
// times the compressed size was made to exhaust memory, not written by the program. No file may
// inflate beyond 1 GiB.
inline constexpr qsizetype kMaxInflatedSize = qsizetype(1) << 30;
inline constexpr qsizetype kMaxInflateRatio = 256;
// A ZWF file holds the readings of one sheet: a few hundred kilobytes for the largest pages.
inline constexpr qsizetype kMaxZwfInflatedSize = qsizetype(16) << 20;
// The bound of a file of ZippedSize bytes that holds what it may (a project, a set of readings).
qsizetype InflateLimit(qsizetype ZippedSize);

// Content beyond maxSize, or packed tighter than InflateLimit allows, raises EQuorimaError: it
// would be refused when read, so it is not written.
QByteArray DeflateZlib(const QByteArray& data, qsizetype maxSize = kMaxInflatedSize);

// Inflates one whole zlib stream. Damaged data, a stream without its end and content beyond
// maxSize raise EFileError; nothing larger than maxSize is ever allocated.
QByteArray InflateZlib(const QByteArray& data, qsizetype maxSize = kMaxInflatedSize);

class TInflateStream;

// Inflates one zlib stream on a background thread (model/BackgroundExecutor.h) into room that never moves, so that the content
// can be read while the rest of it is inflated: the reading waits only where it is ahead.
class TBackgroundInflate {
public:
    // Zipped must stay until the end; content beyond MaxSize is refused as InflateZlib refuses it.
    TBackgroundInflate(const QByteArray& Zipped, qsizetype MaxSize);
    // Stops inflating whatever is left.
    ~TBackgroundInflate();
    TBackgroundInflate(const TBackgroundInflate&) = delete;
    TBackgroundInflate& operator=(const TBackgroundInflate&) = delete;

    // The content starts at Content()[0]; WaitFor tells how far it goes.
    const QByteArray& Content() const { return fContent; }
    // Waits until Size bytes of content are there or the stream has ended; the bytes there. What
    // failed before Size bytes (damaged data, content too large) is raised.
    qsizetype WaitFor(qsizetype Size);
    // Waits for the end of the stream; raises what failed.
    void Finish();
    // Raises what failed so far, without waiting.
    void RaiseFailure();

private:
    static constexpr qsizetype kFirstStep = qsizetype(16) << 10;
    static constexpr qsizetype kLastStep = qsizetype(1) << 20;
    // How far the inflating runs ahead of what the reading has asked for: enough to keep the
    // reading fed, and a file refused by its first bytes costs no more than this.
    static constexpr qsizetype kLead = qsizetype(4) << 20;
    void Run();
    // Blocks the inflating thread while it is kLead ahead of the reading; false once it is to stop.
    bool WaitForRoom(qsizetype Done);
    void Publish(qsizetype Available, bool Ended, std::exception_ptr Error);

    std::unique_ptr<TInflateStream> fStream;
    QByteArray fContent;
    bool fStop = false;
    bool fFinished = false;
    std::mutex fMutex;
    std::condition_variable fChanged;
    qsizetype fAvailable = 0;
    qsizetype fWanted = 0;
    bool fEnded = false;
    std::exception_ptr fError;
};
