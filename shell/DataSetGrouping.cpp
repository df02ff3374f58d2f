#include "shell/DataSetGrouping.h"

#include "model/FieldVisualParams.h"
#include "model/Table.h"
#include "shell/DataSetFilter.h"
#include "shell/DataSetModel.h"
#include "shell/FormatFloat.h"

#include <QFont>
#include <QHash>
#include <functional>
#include <algorithm>

struct TDataSetGrouping::TNode {
    TNode* Parent = nullptr;
    int Row = 0;
    int Record = -1;  // a data row's record
    int Column = -1;  // a group row's column
    std::vector<int> Records;
    std::vector<std::unique_ptr<TNode>> Children;
};

namespace {

bool Less(const QVariant& Left, const QVariant& Right)
{
    if (!Left.isValid() || !Right.isValid())
        return !Left.isValid() && Right.isValid();
    return QVariant::compare(Left, Right) == QPartialOrdering::Less;
}

const char* SummaryName(TFieldSummaryKind Kind)
{
    switch (Kind) {
    case fskCount: return "Count";
    case fskMin: return "Min";
    case fskMax: return "Max";
    case fskSum: return "Sum";
    case fskAverage: return "Average";
    case fskNone: break;
    }
    return "";
}

} // namespace

TDataSetGrouping::TDataSetGrouping(TDataSetModel& Records, TDataSetFilter& Filter, QObject* Parent)
    : QAbstractItemModel(Parent), fRecords(Records), fFilter(Filter)
{
    connect(&Filter, &QAbstractItemModel::modelReset, this, [this] { Rebuild(); });
    connect(&Filter, &QAbstractItemModel::layoutChanged, this, [this] { Rebuild(); });
    connect(&Filter, &QAbstractItemModel::rowsInserted, this, [this] { Rebuild(); });
    connect(&Filter, &QAbstractItemModel::rowsRemoved, this, [this] { Rebuild(); });
    Rebuild();
}

TDataSetGrouping::~TDataSetGrouping() = default;

void TDataSetGrouping::SetGroupColumns(std::vector<int> Columns)
{
    fGroupColumns = std::move(Columns);
    Rebuild();
}

void TDataSetGrouping::Rebuild()
{
    beginResetModel();
    std::erase_if(fGroupColumns, [this](int c) { return c < 0 || c >= fRecords.columnCount(); });
    fRoot = std::make_unique<TNode>();
    fRecordNodes.assign(size_t(fRecords.rowCount()), nullptr);
    std::vector<int> records;
    for (int row = 0; row < fFilter.rowCount(); ++row)
        records.push_back(fFilter.RecordOfRow(row));
    Group(*fRoot, records, 0);
    endResetModel();
}

void TDataSetGrouping::Group(TNode& Node, const std::vector<int>& Records, size_t Level)
{
    Node.Records = Records;
    const auto adopt = [&Node](std::unique_ptr<TNode> Child) {
        Child->Parent = &Node;
        Child->Row = int(Node.Children.size());
        Node.Children.push_back(std::move(Child));
    };
    if (Level >= fGroupColumns.size()) {
        for (int record : Records) {
            auto child = std::make_unique<TNode>();
            child->Record = record;
            fRecordNodes[size_t(record)] = child.get();
            adopt(std::move(child));
        }
        return;
    }
    const int column = fGroupColumns[Level];
    // One bucket per value, found by the value's text (an empty cell has a key of its own).
    std::vector<std::pair<QVariant, std::vector<int>>> buckets;
    QHash<QString, size_t> bucketOf;
    for (int record : Records) {
        const QVariant& value = fRecords.Value(record, column);
        const QString key = value.isValid() ? u'=' + fRecords.Text(record, column) : QString();
        const auto found = bucketOf.constFind(key);
        if (found != bucketOf.constEnd()) {
            buckets[*found].second.push_back(record);
            continue;
        }
        bucketOf.insert(key, buckets.size());
        buckets.push_back({value, {record}});
    }
    std::stable_sort(buckets.begin(), buckets.end(), [](const auto& a, const auto& b) { return Less(a.first, b.first); });
    for (auto& bucket : buckets) {
        std::vector<int>& members = bucket.second;
        auto child = std::make_unique<TNode>();
        child->Column = column;
        Group(*child, members, Level + 1);
        adopt(std::move(child));
    }
}

int TDataSetGrouping::RecordOf(const QModelIndex& Index) const
{
    const TNode* node = NodeOf(Index);
    return node ? node->Record : -1;
}

QModelIndex TDataSetGrouping::IndexOfRecord(int Record) const
{
    if (Record < 0 || size_t(Record) >= fRecordNodes.size() || !fRecordNodes[size_t(Record)])
        return {};
    const TNode* node = fRecordNodes[size_t(Record)];
    return createIndex(node->Row, 0, const_cast<TNode*>(node->Parent));
}

std::vector<int> TDataSetGrouping::RecordsInOrder() const
{
    std::vector<int> order;
    const std::function<void(const TNode&)> walk = [&](const TNode& Node) {
        for (const auto& child : Node.Children) {
            if (child->Record >= 0)
                order.push_back(child->Record);
            walk(*child);
        }
    };
    walk(*fRoot);
    return order;
}

// An index's internal pointer is its parent node.
const TDataSetGrouping::TNode* TDataSetGrouping::NodeOf(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return fRoot.get();
    const auto* parent = static_cast<const TNode*>(Index.internalPointer());
    return Index.row() < int(parent->Children.size()) ? parent->Children[size_t(Index.row())].get() : nullptr;
}

QModelIndex TDataSetGrouping::index(int Row, int Column, const QModelIndex& Parent) const
{
    const TNode* parent = NodeOf(Parent);
    if (!parent || Row < 0 || Row >= int(parent->Children.size()) || Column < 0 || Column >= columnCount())
        return {};
    return createIndex(Row, Column, const_cast<TNode*>(parent));
}

QModelIndex TDataSetGrouping::parent(const QModelIndex& Child) const
{
    if (!Child.isValid())
        return {};
    const auto* parent = static_cast<const TNode*>(Child.internalPointer());
    if (parent == fRoot.get())
        return {};
    return createIndex(parent->Row, 0, parent->Parent);
}

int TDataSetGrouping::rowCount(const QModelIndex& Parent) const
{
    if (Parent.isValid() && Parent.column() != 0)
        return 0;
    const TNode* node = NodeOf(Parent);
    return node ? int(node->Children.size()) : 0;
}

int TDataSetGrouping::columnCount(const QModelIndex&) const
{
    return fRecords.columnCount();
}

QString TDataSetGrouping::Caption(int Column) const
{
    return fRecords.Caption(Column);
}

QString TDataSetGrouping::GroupText(const TNode& Node) const
{
    const QString caption = Caption(Node.Column);
    const QString value = Node.Records.empty() ? QString() : fRecords.Text(Node.Records.front(), Node.Column);
    QStringList summaries;
    for (int c = 0; c < fRecords.columnCount(); ++c) {
        const TFieldVisualSummary& summary = *fRecords.Field(c)->FieldVisualParams()->GroupSummary();
        if (summary.kind() == fskNone)
            continue;
        double total = 0;
        int count = 0;
        QVariant least, most;
        for (int record : Node.Records) {
            const QVariant& v = fRecords.Value(record, c);
            if (!v.isValid())
                continue;
            ++count;
            total += v.toDouble();
            if (!least.isValid() || Less(v, least))
                least = v;
            if (!most.isValid() || Less(most, v))
                most = v;
        }
        QVariant result;
        switch (summary.kind()) {
        case fskCount: result = count; break;
        case fskSum: result = total; break;
        case fskAverage: result = count ? QVariant(total / count) : QVariant(); break;
        case fskMin: result = least; break;
        case fskMax: result = most; break;
        case fskNone: break;
        }
        if (!result.isValid())
            continue;
        const bool number = result.canConvert<double>() && result.typeId() != QMetaType::QString;
        const QString text = number ? FormatFloat(summary.format(), result.toDouble()) : result.toString();
        summaries << (summary.format().isEmpty() ? QStringLiteral("%1=%2").arg(QLatin1String(SummaryName(summary.kind())), text)
                                                 : text);
    }
    QString text = caption + QStringLiteral(" : ") + value;
    if (!summaries.isEmpty())
        text += QStringLiteral(" (") + summaries.join(QStringLiteral(", ")) + u')';
    return text;
}

QVariant TDataSetGrouping::data(const QModelIndex& Index, int Role) const
{
    const TNode* node = NodeOf(Index);
    if (!Index.isValid() || !node)
        return {};
    if (node->Record >= 0) {
        const int row = fFilter.RowOfRecord(node->Record);
        return row >= 0 ? fFilter.index(row, Index.column()).data(Role) : QVariant();
    }
    if (Index.column() != 0)
        return {};
    if (Role == Qt::DisplayRole)
        return GroupText(*node);
    if (Role == Qt::FontRole) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

QVariant TDataSetGrouping::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    return fRecords.headerData(Section, Orientation, Role);
}

Qt::ItemFlags TDataSetGrouping::flags(const QModelIndex& Index) const
{
    const TNode* node = NodeOf(Index);
    if (!Index.isValid() || !node)
        return Qt::NoItemFlags;
    return node->Record >= 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

void TDataSetGrouping::sort(int Column, Qt::SortOrder Order)
{
    fFilter.sort(Column, Order); // the filter's new order rebuilds the groups
}
