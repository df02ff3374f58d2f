#pragma once

#include <cstdint>

// Type tags, enumerations and plain values that the whole document model shares. Every
// enumeration is stored as one raw byte in the project file, so the values never change.

enum TQuorimaComponentType : uint8_t {
    ectComponent, ectProject, ectPage, ectTable, ectScript, ectContainer, ectStyle, ectLayer,
    ectVisualElement
};

enum TStyleType : uint8_t { stNone, stColor, stFont, stString, stImage };

enum TVisualElementType : uint8_t { veElement, vePanel, veText, veSet, veDigit, veImage };

enum TContainerType : uint8_t {
    ctPages, ctTables, ctScripts, ctLayers, ctElements, ctColorStyles, ctFontStyles,
    ctStringStyles, ctImageStyles
};

// Paper orientation of printed pages and of a page's paper.
enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };

// The version of the project file a record is written in or read from.
enum class TFileVersion { v1_0, v2_0 };

// A point of two singles (page millimetres, grid steps).
struct TPointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TPointF&, const TPointF&) = default;
};

// A rectangle of four singles: position and extent.
struct TRectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    friend bool operator==(const TRectF&, const TRectF&) = default;
};

// An integer point (display pixels).
struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// An integer rectangle given by its edges (display pixels).
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};
