// ZWF files from scan folders: the zlib frame, the identifier and the table record.

#include "fuzz/FuzzTarget.h"

#include "model/Errors.h"
#include "model/ScanDataTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TScanDataTable table;
    table.WriteValue("kept", "1");
    try {
        table.Read_ZWF_FromStream(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    } catch (const EQuorimaError&) {
        if (table.ReadValue("kept") != "1" || table.DataTable().Count() != 1)
            __builtin_trap(); // a failed read must leave the table as it was
    }
    return 0;
}

std::vector<QByteArray> FuzzSeeds()
{
    TScanDataTable table;
    std::vector<QByteArray> seeds{table.Write_ZWF_ToStream("")};
    table.WriteValue("@Pages:Page1:Set1", "0100");
    table.WriteValue("@Pages:Page1:Digit1", "12 4");
    seeds.push_back(table.Write_ZWF_ToStream("Exam|Page1|0123456789ABCDEF"));
    return seeds;
}
