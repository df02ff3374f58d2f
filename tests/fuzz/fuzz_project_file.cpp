// Project files from users' folders: the zlib frame, the header and every record the model reads.

#include "fuzz/FuzzTarget.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Style.h"
#include "model/ValueStream.h"
#include "support/SampleProject.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TQuorima quorima;
    try {
        // Inputs that look like a zlib stream go through the frame, the rest straight to the records.
        if (bytes.startsWith('\x78'))
            quorima.LoadFromStreamZip(bytes);
        else
            quorima.ReadFromStream(bytes);
    } catch (const EQuorimaError&) {
        return 0;
    }
    // What was read must write again.
    quorima.SaveToStreamZip(2, 0);
    return 0;
}

std::vector<QByteArray> FuzzSeeds()
{
    TQuorima quorima;
    quorima.SetProject(std::make_unique<TProject>(&quorima));
    std::vector<QByteArray> seeds;
    TValueWriter empty;
    quorima.WriteToStream(2, 0, empty);
    seeds.push_back(empty.Data());
    FillSampleProject(quorima);
    for (int major : {1, 2}) {
        TValueWriter writer;
        quorima.WriteToStream(major, 0, writer);
        seeds.push_back(writer.Data());
    }
    seeds.push_back(quorima.SaveToStreamZip(2, 0));
    // Records read otherwise than by their own class: a style of no type, kept as a plain style,
    // and a project among a root's children, read whole and let go.
    quorima.Project()->ColorStylesContainer()->NewChild<TStyle>(nullptr, stNone);
    auto stored = std::make_unique<TProject>(&quorima);
    stored->PageContainer()->NewChild<TPage>(nullptr);
    quorima.Project()->FontStylesContainer()->AppendChild(std::move(stored));
    TValueWriter records;
    quorima.WriteToStream(2, 0, records);
    seeds.push_back(records.Data());
    return seeds;
}
