// Filter files (".flt") that users open in the filter builder: JSON naming fields, operators and
// values.

#include "fuzz/FuzzTarget.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Table.h"
#include "shell/DataSetModel.h"
#include "shell/FilterFile.h"

namespace {

// Records of a table with a field of each kind that filters compare differently.
const TDataSetModel& Records()
{
    static TQuorima quorima;
    static TDataSetModel records;
    if (!quorima.Project()) {
        quorima.SetProject(std::make_unique<TProject>(&quorima));
        TTable* table = quorima.Project()->TablesContainer()->NewChild<TTable>(nullptr);
        const std::pair<const char*, TFieldType> fields[] = {{"Ad", cftString}, {"Bal", cftInt}, {"Faiz", cftNumber}};
        for (const auto& [name, type] : fields) {
            TField* field = table->AddField();
            field->SetName(QString::fromUtf8(name));
            field->SetFieldType(type);
            field->Data() << QStringLiteral("1");
        }
        records.BuildDataSet(table);
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TFilterNode root;
    try {
        root = FilterFromJson(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)), Records());
    } catch (const EQuorimaError&) {
        return 0;
    }
    // What opens is a filter over the records' columns that saves and opens again unchanged.
    for (int column : root.Columns())
        if (column < 0 || column >= Records().columnCount())
            __builtin_trap();
    if (!(FilterFromJson(FilterToJson(root, Records()), Records()) == root))
        __builtin_trap();
    return 0;
}

std::vector<QByteArray> FuzzSeeds()
{
    using Op = TFilterOperator;
    const TFilterNode nested = TFilterNode::GroupOf(
        TFilterGroupOperator::NotOr, {TFilterNode::Condition(1, Op::Less, "5"), TFilterNode::Condition(0, Op::Blank),
                                      TFilterNode::GroupOf(TFilterGroupOperator::And)});
    return {FilterToJson(TFilterNode(), Records()),
            FilterToJson(TFilterNode::GroupOf(TFilterGroupOperator::Or,
                                              {TFilterNode::Condition(0, Op::Like, QStringLiteral("%ə_")), nested,
                                               TFilterNode::Condition(2, Op::GreaterOrEqual, "2.5")}),
                         Records())};
}
