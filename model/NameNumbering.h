#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <set>
#include <unordered_map>

#include "model/StringHash.h"

// The numbered names of one container: the first free stem+n (n = 1, 2 ...) for a stem, found
// without walking again over the numbers known to be taken. For each stem asked for, every stem+n
// below a mark is taken but for the numbers that names leaving the container gave back since; so
// a new name costs about as much as the names it has to step over once, whatever the order in
// which names come and go.
class TNameNumbering {
public:
    using TTaken = std::function<bool(const QString&)>;

    // The first stem+n that Taken says is free.
    QString NewName(const QString& Stem, const TTaken& Taken);
    // No child bears Name any longer: a number below a stem's mark that it frees is remembered.
    void Freed(QStringView Name);
    void Clear() { fStems.clear(); }

private:
    struct TStem {
        // Every stem+n below Next is taken, but for the numbers in Gaps (some taken again since).
        qint64 Next = 1;
        std::set<qint64> Gaps;
    };
    std::unordered_map<QString, TStem, TStringHash> fStems;
};
