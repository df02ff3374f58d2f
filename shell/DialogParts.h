#pragma once

#include <QString>

class QAction;
class QFont;
class QHBoxLayout;
class QObject;
class QSize;
class QPushButton;
class QWidget;

// Small building blocks that the program's dialogs share. Controls get the object names under
// which TranslateForm finds them.

// A push button with a fixed size (a non-positive size leaves the button's own).
QPushButton* NewButton(QWidget* Owner, const char* Name, const QString& Text, int Width = 0, int Height = 0);
// An action of the window, named so that the translation finds it.
QAction* NewAction(QObject* Owner, const char* Name, const QString& Text);
// The panel across the bottom of a dialog (PanelBottom, Height pixels high) with the dialog's
// confirming buttons at its right, each of ButtonSize. Further controls go into Layout: at its
// start (insertWidget) to stand at the left, before Ok to stand with the buttons.
struct TButtonPanel {
    QWidget* Panel;
    QHBoxLayout* Layout;
    QPushButton* Ok;
    QPushButton* Cancel;
};
TButtonPanel NewButtonPanel(QWidget* Owner, int Height, const char* OkName, const QString& OkText,
                            const char* CancelName, QSize ButtonSize);
// The design font of most windows: "Segoe UI" semibold at a character height of PixelSize.
QFont DesignFont(int PixelSize);
// Font with a cell height of Height pixels when positive, a character height of -Height pixels
// when negative (0 leaves it as it is). Heights are kept within 1000 pixels.
QFont FontOfHeight(QFont Font, int Height);
