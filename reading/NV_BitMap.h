#pragma once

#include <QPoint>
#include <QRect>
#include <memory>
#include <vector>

#include "model/QuickPixel.h"
#include "reading/ReadingTypes.h"

// A rectangle of a picture classified once into white and black pixels, so that the corner-mark
// finder, which visits many pixels several times, reads one byte per pixel.
class TNV_BitMap {
public:
    // Luma 0.299 R + 0.587 G + 0.114 B of the raw word above the threshold (107.5 as standard) is
    // white, else black. Computed exactly in integers (the three weights and the threshold are
    // thousandths), so the threshold itself is black.
    static constexpr int kStandardThreshold = 107500;

    struct TOptions {
        // An eager map classifies every row at once; a lazy one classifies a row when a pixel of
        // it is first read, which spares the rows a search never reaches.
        bool Eager = true;
        // Where the classes go: at least the rectangle's area, the caller's, used again from one
        // scan to the next; without it, memory of the map's own. Not filled beforehand.
        TNV_PixelType* Storage = nullptr;
        // The luma in thousandths above which a pixel is white.
        int Threshold = kStandardThreshold;
    };
    // The map of Rect, which lies inside the picture Q reads.
    TNV_BitMap(TQuickPixel& Q, const QRect& Rect, const TOptions& Options);
    TNV_BitMap(TQuickPixel& Q, const QRect& Rect) : TNV_BitMap(Q, Rect, TOptions{}) {}

    static int Luma1000(uint32_t pix) { return 299 * PixelRed(pix) + 587 * PixelGreen(pix) + 114 * PixelBlue(pix); }
    static TNV_PixelType GetPixelType(uint32_t pix, int Threshold = kStandardThreshold)
    {
        return Luma1000(pix) > Threshold ? ptWhite : ptBlack;
    }

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    QPoint Offset() const { return fOffset; }
    // The class of map pixel (X, Y); with the debug switch on it is also painted in its binarised
    // colour (through the accessor: into the canvas of a scanned picture, never the picture), so a
    // debug image shows every pixel a search visited.
    TNV_PixelType GetPixelT(int X, int Y)
    {
        if (!fClassified[size_t(Y)])
            ClassifyRow(Y);
        const TNV_PixelType type = Map[Index(X, Y)];
        if (fDebug)
            Paint(X, Y, type);
        return type;
    }
    // The classes of row Y, for a scan along it; nothing is painted.
    const TNV_PixelType* Row(int Y)
    {
        if (!fClassified[size_t(Y)])
            ClassifyRow(Y);
        return Map + Index(0, Y);
    }
    void SetPixelT(int X, int Y, TNV_PixelType Value)
    {
        if (!fClassified[size_t(Y)])
            ClassifyRow(Y);
        Map[Index(X, Y)] = Value;
    }
    void SetDebug(bool Value) { fDebug = Value; }

private:
    size_t Index(int X, int Y) const { return size_t(X) + size_t(Y) * size_t(fWidth); }
    void ClassifyRow(int Y);
    void Paint(int X, int Y, TNV_PixelType Type);

    bool fDebug = false;
    TQuickPixel& Q;
    int fWidth;
    int fHeight;
    std::unique_ptr<TNV_PixelType[]> fOwnMap;
    TNV_PixelType* Map;
    std::vector<uint8_t> fClassified; // a byte a row: looked at for every pixel read
    QPoint fOffset;
    int fThreshold;
};
