#pragma once

#include <QStringList>
#include <cstdint>
#include <future>
#include <vector>

class TValueReader;

// Reads lists of stored strings, decoding the long ones on worker threads while the reading of
// the record goes on: a table of many rows is mostly text to decode, and its columns are
// independent. The reader steps over each list at once; Finish waits for the lists still being
// decoded, and so does the destructor, whatever happened meanwhile.
class TStringListDecoder {
public:
    TStringListDecoder() = default;
    ~TStringListDecoder();
    TStringListDecoder(const TStringListDecoder&) = delete;
    TStringListDecoder& operator=(const TStringListDecoder&) = delete;

    // Count strings from Reader's position into Target, which must stay until Finish. The data
    // under Reader must stay too. Damaged strings raise the reader's errors here, at once.
    void Read(TValueReader& Reader, int32_t Count, QStringList& Target);
    // Waits until every list is in its target; raises what a worker raised.
    void Finish();

    // Lists shorter than this are decoded at once: a thread costs more than they do.
    static constexpr int32_t kParallelFrom = 4096;

private:
    std::vector<std::future<void>> fWork;
};
