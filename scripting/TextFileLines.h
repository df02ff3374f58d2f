#pragma once

#include <QString>
#include <functional>

class TQuorimaLua;

// Reads a text file as the program writes it and other programs of the system do: with a
// byte-order mark in its encoding, otherwise UTF-8, or the ANSI code page when it is not UTF-8
// throughout. Its lines (split at CR, LF or CR LF; a break at the end makes no empty last line)
// go to Line one by one as they end (Line may change the text it is given). The file is read a slice at a time, so that what is held
// besides the lines is a slice and the line at hand, charged to the run of Host as it grows
// ("Not enough memory." past the run's cap), with a look at the stop window after every slice.
// A file that cannot be opened or read raises EFileError.
void ReadTextFileLines(const QString& FileName, TQuorimaLua& Host, const std::function<void(QString&)>& Line);
