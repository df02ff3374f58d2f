#pragma once

#include <QByteArray>
#include <functional>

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

// Sees the first kCheckedStartSize bytes of the content (all of it when shorter) before the rest
// is inflated, and refuses content that is not of the expected kind by throwing.
using TInflateStartCheck = std::function<void(const QByteArray& Start)>;
inline constexpr qsizetype kCheckedStartSize = 4096;

// Inflates one whole zlib stream. Damaged data, a stream without its end and content beyond
// maxSize raise EFileError; nothing larger than maxSize is ever allocated.
QByteArray InflateZlib(const QByteArray& data, qsizetype maxSize = kMaxInflatedSize,
                       const TInflateStartCheck& CheckStart = {});
