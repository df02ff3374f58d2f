#pragma once

#include <QString>

class TQuorima;

// A walk over the sheet keys of the open project's scan result tables, made by the code that
// starts an action button's script and kept in TQuorima::ScanCursor while the script runs. It
// starts before the first key and walks the tables as they are at each step: tables that a scan
// adds or removes during the run are met or skipped accordingly.
class TScanCursor {
public:
    explicit TScanCursor(const TQuorima& Quorima) : fQuorima(Quorima) {}

    // Steps to the next key; true when the cursor then stands on one.
    bool MoveNext();
    // Whether the cursor stands on a key.
    bool OnKey() const;
    // The key at the cursor; empty when it stands on none.
    QString Current() const;

private:
    int KeyCount() const;

    const TQuorima& fQuorima;
    int fIndex = -1;
};
