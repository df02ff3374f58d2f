#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

class TDataSetModel;

// How a condition compares a column's values with its own value.
enum class TFilterOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like,
    NotLike,
    Blank,
    NonBlank,
    Contains,
    NotContains,
    BeginsWith,
    EndsWith
};
constexpr int FilterOperatorCount = int(TFilterOperator::EndsWith) + 1;

// How a group joins its items: all must hold, any must hold, or the negation of either.
enum class TFilterGroupOperator { And, Or, NotAnd, NotOr };
constexpr int FilterGroupOperatorCount = int(TFilterGroupOperator::NotOr) + 1;

// One node of the data-set view's filter: a group of nodes, or a condition on a column of the
// records. Values are texts as the view shows them ("True", "2.5"); a condition reads its value as
// the column's type when it compares.
//
// Matching rules: a blank cell is an empty one (a text that does not read as its field's type, or
// an empty text). Equal and NotEqual compare typed values (an empty value stands for a blank
// cell); the orderings compare typed values and never hold for a blank cell; Like is the grid's
// LIKE ("%" any series of characters, "_" any single character); Like, Contains, BeginsWith and
// EndsWith ignore letter case as our users read letters: İ is i, ı is a letter apart, and the
// capital I, which is i in English and Russian texts and ı in Azerbaijani and Turkish ones, matches
// both; ё counts as е, and â, î, û as a, i, u. They find the same in every interface language. Every
// negated operator holds exactly where its positive one does not. A group without conditions
// does not filter: it is left out of its parent, and a filter made of nothing else shows every
// record.
struct TFilterNode {
    bool IsGroup = true;
    TFilterGroupOperator Group = TFilterGroupOperator::And;
    std::vector<TFilterNode> Items;
    int Column = -1;
    TFilterOperator Operator = TFilterOperator::Equal;
    QString Value;

    static TFilterNode Condition(int Column, TFilterOperator Operator, const QString& Value = {});
    static TFilterNode GroupOf(TFilterGroupOperator Operator, std::vector<TFilterNode> Items = {});

    bool operator==(const TFilterNode& Other) const;
    // True for a group without any condition, however deep.
    bool IsEmpty() const;
    // The columns of the node's conditions.
    std::set<int> Columns() const;
};

// Whether a node holds for a record: nothing for a group without conditions (and for a condition
// on a column the records do not have).
std::optional<bool> FilterHolds(const TFilterNode& Node, const TDataSetModel& Records, int Record);

// The grid's LIKE, letter case aside.
bool FilterLike(const QString& Text, const QString& Pattern);

// Blank and NonBlank take no value.
bool OperatorTakesValue(TFilterOperator Operator);
// A condition's value reads as its column's type (for the operators that compare typed values;
// an empty value of Equal and NotEqual stands for a blank cell).
bool IsValidFilterValue(const TFilterNode& Condition, const TDataSetModel& Records);
// The first condition whose value is not valid, depth first; nil when there is none.
const TFilterNode* FirstInvalidCondition(const TFilterNode& Root, const TDataSetModel& Records);

// The distinct values of a column as the view shows them, blanks left out, in the order of the
// values (numbers by number); the choices a column's filter offers.
QStringList DistinctTexts(const TDataSetModel& Records, int Column);

// The names of the operators in the current language.
QString FilterOperatorText(TFilterOperator Operator);
QString FilterGroupOperatorText(TFilterGroupOperator Operator);
// The filter as a line of text: "Ad contains 'ə' AND (Bal is greater than '50' OR ...)".
QString FilterText(const TFilterNode& Node, const TDataSetModel& Records);

// A column's own filter is the item of the root's AND that is about that column alone (what the
// column's drop-down sets). Setting one replaces it, or removes it when Item is empty; a root
// that joins its items otherwise becomes the first item of a new AND root, so what it filtered
// still holds.
const TFilterNode* ColumnFilter(const TFilterNode& Root, int Column);
void SetColumnFilter(TFilterNode& Root, int Column, std::optional<TFilterNode> Item);
