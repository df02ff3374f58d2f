#pragma once

#include <QByteArray>
#include <QIcon>

// The program's own pictures, carried in its resources as SVG drawings (resources/icons, drawn by
// tools/make_icons.py): the buttons of the button bars, the scan window's states, the flags of the
// start window and the application icon.
//
// Name is the drawing's file name without ".svg" ("print", "file-csv"); a name the resources do
// not hold gives an empty icon.
QIcon ProgramIcon(const QByteArray& Name);

// The side of the button-bar pictures: the drawings are made on this grid, so they are crisp.
constexpr int ProgramIconSide = 24;
