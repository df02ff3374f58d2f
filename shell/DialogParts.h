#pragma once

#include <QString>

class QAction;
class QFont;
class QHBoxLayout;
class QObject;
class QPushButton;
class QWidget;

// Small building blocks that the program's dialogs share. Controls get the object names under
// which TranslateForm finds them.

// A push button with a fixed size (a non-positive size leaves the button's own).
QPushButton* NewButton(QWidget* Owner, const char* Name, const QString& Text, int Width = 0, int Height = 0);
// An action of the window, named so that the translation finds it.
QAction* NewAction(QObject* Owner, const char* Name, const QString& Text);
// The panel across the bottom of a dialog, Height pixels high; its layout takes the buttons
// (add a stretch first to right-align them).
QWidget* NewPanelBottom(QWidget* Owner, int Height, QHBoxLayout*& Layout);
// The design font of most windows: "Segoe UI" semibold at a character height of PixelSize.
QFont DesignFont(int PixelSize);
// Font with a cell height of Height pixels when positive, a character height of -Height pixels
// when negative (0 leaves it as it is). Heights are kept within 1000 pixels.
QFont FontOfHeight(QFont Font, int Height);
