#include "support/QtApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "scripting/ScriptWrites.h"

namespace {

// The tests' own files go into the program's temporary folder, where their scripts write without
// a question as they would in a project's folder; a home of a test's own lies outside it
// (support/WritePlaces.h). Set before any test makes a folder. The database servers that tests
// run as root start as another user, so both folders let others pass through (never list them).
const bool kTestFilesInTheProgramsTemporaryFolder = [] {
    const QString folder = TScriptWrites::TemporaryFolder() + QStringLiteral("/tests");
    const QFile::Permissions passable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return QDir().mkpath(folder) && QFile::setPermissions(TScriptWrites::TemporaryFolder(), passable) &&
           QFile::setPermissions(folder, passable) && qputenv("TMPDIR", QFile::encodeName(folder));
}();

} // namespace

void EnsureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zentavio_tests";
    static char* argv[] = {name, nullptr};
    // Tests, fuzzers and benchmarks run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: destroying it from the exit handlers runs after Qt's own globals are gone.
    new QApplication(argc, argv);
}
