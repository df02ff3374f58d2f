#pragma once

#include <QDialog>
#include <cstdint>

class QColorDialog;
class QPushButton;

// The modal dialog in which the user picks an ARGB colour, alpha included.
class TARGBColorDialog : public QDialog {
    Q_OBJECT

public:
    explicit TARGBColorDialog(QWidget* Owner = nullptr);

    // Shows the dialog on gpcolor; true and the picked colour in gpcolor when confirmed with Ok.
    static bool Execute(uint32_t& gpcolor);

    QColorDialog* ColorPicker;
    QPushButton* Button_Ok;
    QPushButton* Button_Cancel;
};
