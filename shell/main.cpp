#include "shell/NetworkHostIdentity.h"

#include <QCoreApplication>
#include <QTextStream>

// The windows of the program are not built yet: until they are, starting the program says what
// this build holds.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    InstallNetworkHostIdentity();
    QTextStream(stdout)
        << "Zentavio " << ZENTAVIO_VERSION << "\n"
        << "This build holds the engine: project files, page drawing and export, and the reading\n"
        << "of scanned sheets. The windows of the program are not built yet; there is nothing to\n"
        << "open here.\n";
    return 0;
}
