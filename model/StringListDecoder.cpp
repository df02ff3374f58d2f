#include "model/StringListDecoder.h"

#include "model/BackgroundExecutor.h"
#include "model/ValueStream.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>

// One part of a list: run once, by a worker or by the reading thread, whichever claims it first.
class TStringListDecoder::TPart {
public:
    explicit TPart(std::function<void()> Work) : fWork(std::move(Work)), fDone(fWork.get_future()) {}

    // Runs the part unless it was claimed before.
    void Claim()
    {
        if (!fClaimed.exchange(true))
            fWork();
    }
    // Claims the part without running it (its data is about to go).
    bool Drop() { return !fClaimed.exchange(true); }
    void Wait() { fDone.wait(); }
    void Get() { fDone.get(); }

private:
    std::atomic<bool> fClaimed = false;
    std::packaged_task<void()> fWork;
    std::future<void> fDone;
};

namespace {

QStringList ReadStrings(TValueReader& Reader, int32_t Count)
{
    QStringList strings;
    for (int32_t i = 0; i < Count; ++i)
        strings.append(Reader.ReadSharedString());
    return strings;
}

} // namespace

TStringListDecoder::~TStringListDecoder()
{
    for (const std::shared_ptr<TPart>& part : fParts)
        if (!part->Drop())
            part->Wait();
}

void TStringListDecoder::Read(TValueReader& Reader, int32_t Count, QStringList& Target)
{
    if (Count < kParallelFrom) {
        Target = ReadStrings(Reader, Count);
        return;
    }
    // The strings are all there before any room is made for them.
    std::vector<qsizetype> starts;
    for (int32_t i = 0; i < Count; ++i) {
        if (i % kPart == 0)
            starts.push_back(Reader.Position());
        Reader.SkipString();
    }
    starts.push_back(Reader.Position());
    Target = QStringList(Count);
    QString* values = Target.data();
    for (size_t index = 0; index + 1 < starts.size(); ++index) {
        const int32_t first = int32_t(index) * kPart;
        auto part = std::make_shared<TPart>([&Data = Reader.Data(), start = starts[index], end = starts[index + 1],
                                             strings = values + first, count = std::min(kPart, Count - first)] {
            TValueReader reader(Data, start, end);
            for (int32_t i = 0; i < count; ++i)
                strings[i] = reader.ReadSharedString();
        });
        fParts.push_back(part);
        // The reading thread takes back what no worker has begun (Finish).
        BackgroundExecutor().Queue([part] { part->Claim(); });
    }
}

void TStringListDecoder::Finish()
{
    for (const std::shared_ptr<TPart>& part : fParts)
        part->Claim();
    for (const std::shared_ptr<TPart>& part : fParts)
        part->Get();
    fParts.clear();
}
