#pragma once

#include <QByteArray>
#include <QIODevice>

#include <atomic>
#include <cstddef>

// The bytes an encoder writes, kept in memory (the TIFF encoder seeks back over what it wrote)
// within a budget: a write that would take more room than the budget, and every write once
// Abandon is set, fails, and so does every later one, so that the encoder ends. Written on the
// encoding thread only.
class TEncodedBytes : public QIODevice {
public:
    TEncodedBytes(size_t Budget, const std::atomic<bool>& Abandon);
    TEncodedBytes(const TEncodedBytes&) = delete;
    TEncodedBytes& operator=(const TEncodedBytes&) = delete;

    const QByteArray& Bytes() const { return fBytes; }
    // The room a refused write asked for, beyond the budget; 0 while the writes kept within it.
    size_t Wanted() const { return fWanted; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return fBytes.size(); }

protected:
    qint64 readData(char* Data, qint64 MaxSize) override;
    qint64 writeData(const char* Data, qint64 Size) override;

private:
    // Room for Size bytes; false when the budget does not have it.
    bool Reserve(qint64 Size);

    const qint64 fBudget;
    const std::atomic<bool>& fAbandon;
    QByteArray fBytes;
    size_t fWanted = 0;
    bool fFailed = false;
};
