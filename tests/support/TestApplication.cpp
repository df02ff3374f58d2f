#include "support/TestApplication.h"

#include <QApplication>

QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "zentavio_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of failed tests may outlive the tests, and tearing the
    // application down after main has returned is not safe.
    static auto* application = new QApplication(argc, argv);
    return *application;
}
