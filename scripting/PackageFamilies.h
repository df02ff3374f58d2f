#pragma once

#include "scripting/ProjectPackage.h"

// The families of script functions. Each lives in a file of its own (TableFunctions.cpp ...)
// and appends its entries to the module's list; TProjectPackage::Functions calls every one of
// these once, in this order. A new family adds its function here and a call there.
void AddTableFunctions(TPackageFunctionList& Functions);
