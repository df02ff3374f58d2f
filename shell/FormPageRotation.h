#pragma once

#include <QDialog>

#include <array>

#include "reading/ReadingTypes.h"
#include "shell/ImageList.h"

class QPushButton;

// The page-rotation dialog of the scan window: four arrow buttons, one for each clockwise turn
// applied to scanned images, the chosen one highlighted.
class TFormPageRotation : public QDialog {
    Q_OBJECT

public:
    explicit TFormPageRotation(QWidget* Parent = nullptr);

    // Opens the dialog preset to Rotation; on OK, Rotation takes the choice.
    static bool Execute(TPageRotation& Rotation, QWidget* Parent);

    TPageRotation PageRotation() const { return fPageRotation; }
    void SetPageRotation(TPageRotation Value);
    QPushButton* RotationButton(TPageRotation Rotation) const;

    // Tags 0 to 3: Button0 on top stands for no turn, then clockwise round.
    QPushButton* Button0;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

private:
    // Indices 0 to 3 the arrows of the four turns, 4 to 7 the same highlighted.
    TImageList fImages;
    TPageRotation fPageRotation = prCW0;
};
