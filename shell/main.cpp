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
        << "This build holds the document model's value stream and project-file frame.\n"
        << "The windows of the program are not built yet; there is nothing to open here.\n";
    return 0;
}
