#pragma once

#include <QString>

class TQuorimaLua;

// What a script hands to the desktop (openURL, openPicture), which starts the program it
// associates with the address or file: web and mail addresses, and local files of kinds that open
// in a viewer (pictures, PDF, HTML, plain text, CSV, spreadsheets that cannot hold macros), judged
// by the file's name and content as the desktop judges them, go as they are. Any other file (one
// the desktop would run, or open in a program that runs what it holds) and any other kind of
// address is asked about first, in the window that asks about writes, naming it; refused,
// EQuorimaError ends the run and nothing is handed over. A relative name is a file beside the
// project when there is one.

// The address to hand over for Text (openURL): the address itself, or a file's file: URL (the file
// as the kernel reaches it, links followed).
QString DesktopAddress(TQuorimaLua& Host, const QString& Text);
// The file to hand over for FileName (openPicture, not a ZWF file): its absolute path as the kernel
// reaches it.
QString DesktopFile(TQuorimaLua& Host, const QString& FileName);
