#pragma once

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <array>
#include <functional>

#include "model/ModalWindows.h"

class QPushButton;
class QWidget;

// The corner dialog of the mark finder: the user clicks the centres of the corner marks that were
// not found. The view shows, at 1:1, the part of the scanned page at the selected corner.
class TFormEyeLocation : public QDialog {
    Q_OBJECT

public:
    enum TCorner { lpo_LEFT_TOP, lpo_RIGHT_TOP, lpo_RIGHT_BOTTOM, lpo_LEFT_BOTTOM };

    // Points and Placed: the four corners in the order left-top, right-top, right-bottom,
    // left-bottom (image pixels) and which of them have a position.
    TFormEyeLocation(const QImage& Bitmap, const std::array<QPointF, 4>& Points, const std::array<bool, 4>& Placed,
                     QWidget* Parent = nullptr);

    const std::array<QPointF, 4>& Points() const { return fPoints; }
    const std::array<bool, 4>& Placed() const { return fPlaced; }
    TCorner Corner() const { return fLocationPointOrientation; }
    void SelectCorner(TCorner Corner);
    // The image pixel shown at the view's top-left for the selected corner.
    QPoint SourceOrigin() const;
    // A press at a view position gives the selected corner that position.
    void PlaceAt(QPoint ViewPosition);

    // How the refusal of an incomplete OK is shown; tests replace it.
    std::function<void(const QString&)> ShowMessage;

    QWidget* View;
    QWidget* PanelBottom;
    QPushButton* ButtonLeftTop;
    QPushButton* ButtonRightTop;
    QPushButton* ButtonRightBottom;
    QPushButton* ButtonLeftBottom;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonAutoMode;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    friend class TEyeLocationView;

    void ButtonOkClick();
    void SelectFirstMissing();
    void UpdateIcons();
    QPushButton* CornerButton(TCorner Corner) const;

    const QImage& BM;
    std::array<QPointF, 4> fPoints;
    std::array<bool, 4> fPlaced;
    TCorner fLocationPointOrientation = lpo_LEFT_TOP;
};
