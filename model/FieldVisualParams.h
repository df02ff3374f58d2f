#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "model/QuorimaComponent.h"
#include "model/StringColumn.h"
#include "model/Style.h"

// A font of the table views, kept as the project file stores it and written back unchanged:
// family, style bits (TFontStyleFlag), the colour value (a system colour code or BGR) and the
// platform's font height (negative: a character height in pixels).
struct TFieldFont {
    QString Name = QStringLiteral("Consolas");
    TFontStyles Style = 0;
    uint32_t Color = 0;
    int32_t Height = -13; // 10 points at 96 dots per inch
    friend bool operator==(const TFieldFont&, const TFieldFont&) = default;

    // The stored members in record order (model/RecordFields.h).
    template <class V, class... S>
    static void Fields(V& v, S&... s);
};

enum TFieldVisualAlign : uint8_t { fvaLeft, fvaCenter, fvaRight };
enum TFieldMaskType : uint8_t { fmtNone, fmtDateTime, fmtString, fmtList };
enum TFieldSummaryKind : uint8_t { fskNone, fskCount, fskMin, fskMax, fskSum, fskAverage };

// A summary the data-set view shows for a column in its group rows or its footer.
class TFieldVisualSummary {
public:
    TFieldSummaryKind kind() const { return fKind; }
    const QString& format() const { return fFormat; }
    bool Sorted() const { return fSorted; }
    void Setkind(TFieldSummaryKind Value) { fKind = Value; }
    void Setformat(const QString& Value) { fFormat = Value; }
    void SetSorted(bool Value) { fSorted = Value; }

    void CopyTo(TFieldVisualSummary* Target) const;
    void WriteDataToStream(TValueWriter& Writer) const;
    void ReadDataFromStream(TValueReader& Reader);

private:
    // The stored members in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    TFieldSummaryKind fKind = fskNone;
    QString fFormat;
    bool fSorted = false;
};

// How a table column looks and is edited in the table views, and the input masks of text columns.
class TFieldVisualParams : public TQuorimaObject {
public:
    explicit TFieldVisualParams(TQuorima* Quorima);
    ~TFieldVisualParams() override;

    const TFieldFont& TitleFont() const { return fTitleFont; }
    const TFieldFont& ContextFont() const { return fContextFont; }
    bool Searched() const { return fSearched; }
    TFieldVisualAlign TitleAlign() const { return fTitleAlign; }
    TFieldVisualAlign ContextAlign() const { return fContextAlign; }
    uint32_t TitleBackColor() const { return fTitleBackColor; }
    uint32_t ContextBackColor() const { return fContextBackColor; }
    int32_t Width() const { return fWidth; }
    TFieldMaskType MaskType() const { return fMaskType; }
    const QString& Mask() const { return fMask; }
    const QString& Define() const { return fDefine; }
    const QString& Title() const { return fTitle; }
    const TStringColumn& list() const { return fList; }
    TFieldVisualSummary* GroupSummary() const { return fGroupSummary.get(); }
    TFieldVisualSummary* FooterSummary() const { return fFooterSummary.get(); }

    void SetTitleFont(const TFieldFont& Value) { fTitleFont = Value; }
    void SetContextFont(const TFieldFont& Value) { fContextFont = Value; }
    void SetSearched(bool Value) { fSearched = Value; }
    void SetTitleAlign(TFieldVisualAlign Value) { fTitleAlign = Value; }
    void SetContextAlign(TFieldVisualAlign Value) { fContextAlign = Value; }
    void SetTitleBackColor(uint32_t Value) { fTitleBackColor = Value; }
    void SetContextBackColor(uint32_t Value) { fContextBackColor = Value; }
    void SetWidth(int32_t Value) { fWidth = Value; }
    void SetMaskType(TFieldMaskType Value) { fMaskType = Value; }
    void SetMask(const QString& Value) { fMask = Value; }
    void SetDefine(const QString& Value) { fDefine = Value; }
    void SetTitle(const QString& Value) { fTitle = Value; }
    void Setlist(const TStringColumn& Value) { fList = Value; }

    // Date-time masks: the letters H, M, S, d, m, y stand for digits ("mm" the month, "MM" the
    // minutes); every other mask character is fixed.
    static QChar GetPossibleDateTimeChar(QChar InputChar, QChar MaskChar);
    static bool IsFixedDateTimeChar(QChar c);
    // Fits a text to the date-time mask: separators restored, non-digits turned to 0, and the
    // year, month, day, hour, minutes and seconds brought into their ranges.
    QString AdaptToDateTimeMask(const QString& s) const;

    // Character masks: Define holds each mask character followed by its alternatives in braces,
    // such as A{ABC}; a character with empty braces is fixed. The mask character stands in the
    // text until one of its alternatives is typed.
    QChar GetPossibleChar(QChar InputChar, QChar MaskChar) const;
    bool IsFixedChar(QChar c) const;
    QString AdaptToMask(const QString& s) const;

    std::unique_ptr<TFieldVisualParams> Clone(TQuorima* Quorima) const;
    void CopyTo(TFieldVisualParams* Target) const;

    void WriteDataToStream(TValueWriter& Writer) const;
    void ReadDataFromStream(TValueReader& Reader);

private:
    // The stored members in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    TFieldFont fTitleFont{.Style = fsBold};
    TFieldFont fContextFont;
    bool fSearched = false;
    TFieldVisualAlign fTitleAlign = fvaLeft;
    TFieldVisualAlign fContextAlign = fvaLeft;
    uint32_t fTitleBackColor = 0xFF00000Fu; // the system's button-face colour
    uint32_t fContextBackColor = 0x00FFFFFFu;
    int32_t fWidth = 100;
    TFieldMaskType fMaskType = fmtNone;
    QString fMask;
    QString fDefine;
    QString fTitle;
    TStringColumn fList;
    std::unique_ptr<TFieldVisualSummary> fGroupSummary;
    std::unique_ptr<TFieldVisualSummary> fFooterSummary;
};
