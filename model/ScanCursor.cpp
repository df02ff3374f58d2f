#include "model/ScanCursor.h"

#include "model/Project.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"

int TScanCursor::KeyCount() const
{
    const TProject* project = fQuorima.Project();
    return project && project->ScanDataTables() ? project->ScanDataTables()->Count() : 0;
}

bool TScanCursor::MoveNext()
{
    // Past the end the cursor stays put, so that it never wraps round onto a key again.
    if (fIndex < KeyCount())
        ++fIndex;
    return OnKey();
}

bool TScanCursor::OnKey() const
{
    return fIndex >= 0 && fIndex < KeyCount();
}

QString TScanCursor::Current() const
{
    return OnKey() ? fQuorima.Project()->ScanDataTables()->KeyAt(fIndex) : QString();
}
