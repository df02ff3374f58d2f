#pragma once

#include <QByteArray>

// The zlib wrapper (RFC 1950) around project and ZWF files: deflate at level 1, window bits 15,
// memory level 8, default strategy.

// Generous for any real project (images included), small enough to refuse a decompression bomb.
inline constexpr qsizetype kMaxInflatedSize = qsizetype(1) << 30;

// Content beyond maxSize raises EQuorimaError: InflateZlib would refuse it, so it is not written.
QByteArray DeflateZlib(const QByteArray& data, qsizetype maxSize = kMaxInflatedSize);

// Inflates one whole zlib stream. Damaged data, a stream without its end and content beyond
// maxSize raise EFileError; nothing larger than maxSize is ever allocated.
QByteArray InflateZlib(const QByteArray& data, qsizetype maxSize = kMaxInflatedSize);
