#pragma once

#include <QBrush>
#include <QFont>
#include <QPaintDevice>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <memory>
#include <vector>

// One thing a painter drew, in device coordinates.
struct TRecordedShape {
    QPolygonF Outline; // rectangles as their four corners (and the first again), paths flattened
    QPen Pen;
    QBrush Brush;
};

// One run of text: its baseline from start to end, and the points one ascent above and one
// descent below the start, all in device coordinates.
struct TRecordedText {
    QString Text;
    QFont Font;
    QPen Pen;
    QPointF Start;
    QPointF End;
    QPointF Top;
    QPointF Bottom;
};

// A paint device that records the geometry of what is drawn on it, so that tests check where
// shapes and texts land instead of comparing font pixels.
class TRecordingPaintDevice : public QPaintDevice {
public:
    TRecordingPaintDevice(int Width = 1000, int Height = 1000);
    ~TRecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<TRecordedShape>& Shapes() const;
    const std::vector<TRecordedText>& Texts() const;

protected:
    int metric(PaintDeviceMetric Metric) const override;

private:
    int fWidth;
    int fHeight;
    std::unique_ptr<class TRecordingPaintEngine> fEngine;
};
