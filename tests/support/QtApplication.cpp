#include "support/QtApplication.h"

#include <QApplication>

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
