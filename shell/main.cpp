#include "model/ModalWindows.h"
#include "scripting/ServerThread.h"
#include "shell/Connectivity.h"
#include "shell/FormEnter.h"
#include "shell/NetworkHostIdentity.h"
#include "shell/ProgramIcons.h"
#include "shell/ShellModalWindows.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <clocale>
#include <cstdlib>

namespace {

// The program's light look, whatever the desktop's theme.
void ApplyLightStyle(QApplication& App)
{
    App.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    App.setPalette(App.style()->standardPalette());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentavio"));
    QApplication::setApplicationVersion(QStringLiteral(ZENTAVIO_VERSION));
    QApplication::setWindowIcon(ProgramIcon("app"));
    // Qt's own file, print and colour dialogs, which speak the language chosen in the start
    // window; the desktop's dialogs would speak the desktop's.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Numbers are written and read with "." and no grouping, also by Lua's own formatting.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    if (!IsInternetConnected()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quorima"),
                        QStringLiteral("There is no network connection! Please check the connection!"), QMessageBox::Ok);
        box.exec();
        return EXIT_FAILURE; // the program did not run: what started it learns so
    }
    ApplyLightStyle(app);
    InstallNetworkHostIdentity();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    int result = 0;
    {
        TFormEnter enter(arguments);
        TShellModalWindows windows(&enter.QuorimaRegistry());
        SetModalWindows(&windows);
        enter.show();
        result = app.exec();
        SetModalWindows(nullptr);
    }
    // A connect that the user stopped may still be under way: it ends, and closes what it opened,
    // while Qt's SQL connections and the drivers are still there. One that a server holds past half
    // a second is not waited for: the windows are gone, and the program ends.
    QuitAfterLeftWork(result);
    return result;
}
