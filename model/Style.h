#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

#include "model/Geometry.h"
#include "model/QuorimaComponent.h"

// Named, shared appearance values of a project: colours, fonts, text layouts and pictures.
class TStyle : public TQuorimaComponent {
public:
    TStyle(TQuorima* Quorima, TPage* Page, TContainer* Container, TStyleType stype = stNone);

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    void CopyTo(TStyle* Target) const { TQuorimaComponent::CopyTo(Target); }
};

class TColorStyle : public TStyle {
public:
    TColorStyle(TQuorima* Quorima, TPage* Page, TContainer* Container, uint32_t Color = 0);

    uint32_t Color() const { return fColor; }
    // Marks the document changed every time, also for the current value.
    void SetColor(uint32_t Value);

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    std::unique_ptr<TColorStyle> Clone(TQuorima* Quorima) const;
    void CopyTo(TColorStyle* Target) const;
    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

private:
    // The stored members in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    uint32_t fColor = 0;
};

// The font-style set: bold, italic, underline, strike-out as bits 0 to 3.
enum TFontStyleFlag : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;
constexpr TFontStyles kAllFontStyles = 0x0F;

class TFontStyle : public TStyle {
public:
    TFontStyle(TQuorima* Quorima, TPage* Page, TContainer* Container);

    const QString& FamilyName() const { return fFamilyName; }
    float EmSize() const { return fEmSize; }
    // The known members; other bits of a stored set are kept as they were read and written back.
    TFontStyles Style() const { return fStyle & kAllFontStyles; }
    uint32_t Color() const { return fColor; }
    void SetFamilyName(const QString& Value);
    void SetEmSize(float Value);
    void SetStyle(TFontStyles Value);
    void SetColor(uint32_t Value);

    static int FontStylesToInt(TFontStyles FontStyles) { return FontStyles & kAllFontStyles; }
    static TFontStyles IntToFontStyles(int Value) { return TFontStyles(Value & kAllFontStyles); }

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    std::unique_ptr<TFontStyle> Clone(TQuorima* Quorima) const;
    void CopyTo(TFontStyle* Target) const;
    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

private:
    // The stored members in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    QString fFamilyName = QStringLiteral("Tahoma");
    float fEmSize = 10.0f;
    TFontStyles fStyle = 0; // the stored set, unknown bits included
    uint32_t fColor = 0xFF000000u;
};

// Members of the string-flag set; member i is bit i of the stored two bytes.
enum TStringFlag : uint8_t {
    sfDirectionRightToLeft, sfDirectionVertical, sfNoFitBlackBox, sfDisplayFormatControl,
    sfNoFontFallback, sfMeasureTrailingSpaces, sfNoWrap, sfLineLimit, sfNoClip
};
using TStringFlags = uint16_t;
constexpr TStringFlags StringFlagBit(TStringFlag Flag) { return TStringFlags(1u << Flag); }
constexpr TStringFlags kAllStringFlags = TStringFlags((1u << (sfNoClip + 1)) - 1);

enum StringTrimming : uint32_t {
    StringTrimmingNone, StringTrimmingCharacter, StringTrimmingWord, StringTrimmingEllipsisCharacter,
    StringTrimmingEllipsisWord, StringTrimmingEllipsisPath
};
enum StringAlignment : uint32_t { StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar };
enum TIndentType : uint8_t { itMeasure, itPercent };

class TStringStyle : public TStyle {
public:
    TStringStyle(TQuorima* Quorima, TPage* Page, TContainer* Container);

    // The known members; other bits of a stored set are kept as they were read and written back.
    TStringFlags Flags() const { return fFlags & kAllStringFlags; }
    StringTrimming Trimming() const { return fTrimming; }
    StringAlignment HorizontalAlignment() const { return fHorizontalAlignment; }
    StringAlignment VerticalAlignment() const { return fVerticalAlignment; }
    float Angle() const { return fAngle; }
    TIndentType IndentType() const { return fIndentType; }
    TQuorimaSize* Indent() const { return fIndent.get(); }
    void SetFlags(TStringFlags Value);
    void SetTrimming(StringTrimming Value);
    void SetHorizontalAlignment(StringAlignment Value);
    void SetVerticalAlignment(StringAlignment Value);
    void SetAngle(float Value);
    void SetIndentType(TIndentType Value) { fIndentType = Value; }

    // The set as the sum of the drawing library's string-format flag values, and back (bits of
    // other flags are dropped).
    static int StringFlagsToInt(TStringFlags Flags);
    static TStringFlags IntToStringFlags(int Value);

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    std::unique_ptr<TStringStyle> Clone(TQuorima* Quorima) const;
    void CopyTo(TStringStyle* Target) const;
    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

private:
    // The stored members in record order (model/RecordFields.h).
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    TStringFlags fFlags = 0; // the stored set, unknown bits included
    StringTrimming fTrimming = StringTrimmingNone;
    StringAlignment fHorizontalAlignment = StringAlignmentNear;
    StringAlignment fVerticalAlignment = StringAlignmentNear;
    float fAngle = 0;
    TIndentType fIndentType = itMeasure;
    std::unique_ptr<TQuorimaSize> fIndent;
};

// A picture kept as the bytes of its file, exactly as loaded, so that it is written back
// unchanged whatever the picture decoder makes of it.
class TImageStyle : public TStyle {
public:
    TImageStyle(TQuorima* Quorima, TPage* Page, TContainer* Container);

    bool Empty() const { return fEmpty; }
    // Setting true drops the picture; setting false does nothing (a picture comes from its bytes).
    void SetEmpty(bool Value);
    const QByteArray& ImageStream() const { return fImageStream; }
    // Takes the bytes of a picture file (the style is then not empty).
    void LoadFromBytes(const QByteArray& Bytes);

    // The decoded picture; a null image when the style is empty or its bytes cannot be decoded.
    // Decoded on first use (from any thread) and shared by the style's copies.
    const QImage& GetGPImage() const;
    static QImage MakeGPImage(const QByteArray& ImageStream, bool Empty);
    // The image writer's format for pictures of the same kind as Image, a picture file's bytes:
    // the writer found by the MIME type of its kind (BMP, JPEG, PNG, GIF, TIFF, icon). False, with
    // Format untouched, for bytes of any other kind or none, and for a kind that no image writer
    // here encodes.
    static bool GetFormatForImage(const QByteArray& Image, QByteArray& Format);

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    std::unique_ptr<TImageStyle> Clone(TQuorima* Quorima) const;
    void CopyTo(TImageStyle* Target) const;
    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

private:
    // The picture of a set of bytes, decoded once when first asked for: a project may hold many
    // large pictures that no page on screen shows.
    class TPicture {
    public:
        explicit TPicture(const QByteArray& Bytes) : fBytes(Bytes) {}
        const QImage& Image() const;

    private:
        QByteArray fBytes;
        mutable std::once_flag fDecoded;
        mutable QImage fImage;
    };

    bool fEmpty = true;
    QByteArray fImageStream;
    std::shared_ptr<const TPicture> fPicture;
};
