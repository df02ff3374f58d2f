#pragma once

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TValueReader;

// Reads lists of stored strings, decoding the long ones on worker threads while the reading of
// the record goes on: a table of many rows is mostly text to decode, and its columns are
// independent. The reader steps over each list at once; Finish decodes what no worker has taken
// yet itself and waits for the rest. The destructor waits too, whatever happened meanwhile.
class TStringListDecoder {
public:
    TStringListDecoder() = default;
    ~TStringListDecoder();
    TStringListDecoder(const TStringListDecoder&) = delete;
    TStringListDecoder& operator=(const TStringListDecoder&) = delete;

    // Count strings from Reader's position into Target, which must stay until Finish. The data
    // under Reader must stay too. Damaged strings raise the reader's errors here, at once.
    void Read(TValueReader& Reader, int32_t Count, QStringList& Target);
    // Every list is in its target afterwards; raises what decoding raised.
    void Finish();

    // Lists shorter than this are decoded at once: handing them over costs more than they do.
    // Longer ones are decoded in parts of kPart strings, the parts in parallel.
    static constexpr int32_t kParallelFrom = 4096;
    static constexpr int32_t kPart = 16384;

private:
    class TPart;
    std::vector<std::shared_ptr<TPart>> fParts;
};
