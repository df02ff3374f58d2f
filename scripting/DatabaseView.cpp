/*
 * Keeps the installed database view in one pointer, falling back to a static headless view whose
 * functions return false.
 */
#include "scripting/DatabaseView.h"

namespace {

TDatabaseView* gInstalled = nullptr;

} // namespace

TDatabaseView& DatabaseView()
{
    static TDatabaseView headless;
    return gInstalled ? *gInstalled : headless;
}

void SetDatabaseView(TDatabaseView* View)
{
    gInstalled = View;
}
