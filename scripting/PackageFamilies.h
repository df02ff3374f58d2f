#pragma once

#include "scripting/ProjectPackage.h"

// The families of script functions. Each lives in a file of its own (TableFunctions.cpp ...)
// and appends its entries to the module's list; TProjectPackage::Functions calls every one of
// these once, in this order. A new family adds its function here and a call there.
//
// A function of a family is `int Name(TPackageCall& Call)` in the file's anonymous namespace:
// it checks its count first (Call.ExpectArgs), reads its arguments (Call.Text, Integer, Int32,
// Number, Flag, Char), resolves links (Call.Table, Call.Component<T>(Index, wcPage ...)), raises
// failures as exceptions (EQuorimaError::FromMessageRow(row, {args})), pushes its results
// (Call.PushText ... PushArray) and returns how many it pushed. State shared with the program
// lives in Call.Quorima(); what must last for the rest of the run only (the database connection,
// the FTP client) is Call.Host().RunResource<T>().
void AddTableFunctions(TPackageFunctionList& Functions);
void AddDatabaseFunctions(TPackageFunctionList& Functions);
void AddFtpFunctions(TPackageFunctionList& Functions);
