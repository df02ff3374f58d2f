#include "model/StringListDecoder.h"

#include "model/ValueStream.h"

#include <algorithm>
#include <thread>

namespace {

QStringList ReadStrings(TValueReader& Reader, int32_t Count)
{
    QStringList strings;
    for (int32_t i = 0; i < Count; ++i)
        strings.append(Reader.ReadString());
    return strings;
}

} // namespace

TStringListDecoder::~TStringListDecoder()
{
    for (std::future<void>& work : fWork)
        if (work.valid())
            work.wait();
}

void TStringListDecoder::Read(TValueReader& Reader, int32_t Count, QStringList& Target)
{
    if (Count < kParallelFrom) {
        Target = ReadStrings(Reader, Count);
        return;
    }
    const qsizetype start = Reader.Position();
    for (int32_t i = 0; i < Count; ++i)
        Reader.SkipString();
    // As many lists at a time as the machine has cores.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    if (fWork.size() >= cores) {
        fWork.front().get();
        fWork.erase(fWork.begin());
    }
    fWork.push_back(std::async(std::launch::async, [&Data = Reader.Data(), start, Count, &Target] {
        TValueReader reader(Data, start);
        Target = ReadStrings(reader, Count);
    }));
}

void TStringListDecoder::Finish()
{
    for (std::future<void>& work : fWork)
        work.get();
    fWork.clear();
}
