#pragma once

#include <QDialog>

#include <functional>

#include "shell/ImageList.h"

class QPushButton;
class TFramePage;
class TPage;

// The modal page window of scripts: the page on a frame, a tool bar that prints it or exports it
// in seven formats, and OK and Cancel, whose choice is the script's answer.
class TFormPageShow : public QDialog {
    Q_OBJECT

public:
    explicit TFormPageShow(QWidget* Parent = nullptr);

    // Prints the frame's page when the frame is shown and holds one.
    void ButtonPrintClick();
    // Exports the frame's page through the save dialog, by tag: 0 ZWF, 1 BMP, 2 JPG, 3 JPEG, 4 PNG,
    // 5 TIF, 6 TIFF; other tags do nothing. The window stays open.
    void Button_ZWFClick(int Tag);

    // The printing of one page: print dialog, copies, a fresh sheet identifier per copy (tests
    // print elsewhere).
    std::function<void(TPage&)> PrintPage;

    TFramePage* FramePage;
    QWidget* PanelClose;
    QPushButton* ButtonPrint;
    // Tiles of the seven export formats (0 to 6) and the printer (7).
    TImageList cxImageListSmall;
    QPushButton* Button_TIFF;
    QPushButton* Button_TIF;
    QPushButton* Button_PNG;
    QPushButton* Button_JPEG;
    QPushButton* Button_JPG;
    QPushButton* Button_BMP;
    QPushButton* Button_ZWF;
    QWidget* PanelModal;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    QPushButton* MakeToolButton(const char* Name, int Image);
};
