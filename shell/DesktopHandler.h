#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// A program to start and the arguments it gets.
struct TDesktopCommand {
    QString Program;
    QStringList Arguments;
};

// The desktop's default application for a file or an address, as the freedesktop.org lists of
// MIME applications name it (mimeapps.list, then the desktop files' mimeinfo.cache), with the
// command line its desktop entry gives for Url; an empty Program when none is found. A file goes
// by its content type and those it derives from, an address by its scheme.
TDesktopCommand DesktopHandlerCommand(const QUrl& Url);

// The arguments of a desktop entry's Exec value for Target: the quoting and escapes of the
// Desktop Entry Specification undone, %f %F %u %U replaced by Target, %% by %, the other field
// codes dropped.
QStringList DesktopExecArguments(const QString& Exec, const QString& Target);
