#include "model/NameNumbering.h"

#include <algorithm>

namespace {

// The longest number a name is ever given: qint64's 19 digits.
constexpr qsizetype kMaxNumberDigits = 19;

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString TNameNumbering::NewName(const QString& Stem, const TTaken& Taken)
{
    TStem& stem = fStems[Stem];
    // A gap is dropped once found taken again; the lowest free one is the answer, and it stays
    // until a name takes it.
    while (!stem.Gaps.empty()) {
        QString name = Stem + QString::number(*stem.Gaps.begin());
        if (!Taken(name))
            return name;
        stem.Gaps.erase(stem.Gaps.begin());
    }
    for (;; ++stem.Next) {
        QString name = Stem + QString::number(stem.Next);
        if (!Taken(name))
            return name;
    }
}

void TNameNumbering::Freed(QStringView Name)
{
    if (fStems.empty())
        return;
    // Every split into a stem and a number: "Page12" is Page+12 and Page1+2. Numbers start at 1;
    // one written with a leading zero was never given and marks a gap that the next search drops.
    const qsizetype digitsFrom = std::max(Name.size() - kMaxNumberDigits, qsizetype(0));
    for (qsizetype at = Name.size() - 1; at >= digitsFrom && IsDigit(Name[at]); --at) {
        const auto stem = fStems.find(Name.first(at).toString());
        if (stem == fStems.end())
            continue;
        bool ok = false;
        const qint64 number = Name.sliced(at).toLongLong(&ok);
        if (ok && number > 0 && number < stem->second.Next)
            stem->second.Gaps.insert(number);
    }
}
