#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// Opening files and addresses for the user: ZWF files in the program's own editor, everything
// else in the program the desktop associates with it.
class TQuorimaOS {
public:
    // A name ending in ".zwf" or ".ZWF" opens in the ZWF editor (true when the user confirmed);
    // any other file goes to the desktop (true when the desktop took it). A damaged ZWF file
    // raises. Whatever the desktop could not open is said in a message, here and in ShellOpen.
    static bool OpenPicture(const QString& FileName);
    // Hands an address, or the path of a document, to the desktop; what it could not open is said
    // in a message, and not reported otherwise.
    // Params go to the program that opens it, as arguments after the address (the desktop's own
    // opener takes none: the program its lists name is started directly, without a shell).
    static void ShellOpen(const QString& Url, const QStringList& Params = {});

    // How the desktop is reached: QDesktopServices unless replaced (tests record the addresses
    // instead of starting programs). Nil restores the desktop.
    using TUrlOpener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(TUrlOpener Opener);
};
