#pragma once

#include <memory>

#include "model/QuorimaComponent.h"

class TColorStyle;
class TContainer;
class TFontStyle;
class TImageStyle;
class TStringStyle;
class TStyle;

// A reference from an element (or a button, an action panel) to one named style of the project.
// It never owns the style. In records it is the style's index link in the root container of its
// kind, so that the style is shared, not copied, when the project is read back.
class TStyleBridge : public TQuorimaObject {
public:
    TStyle* Style() const { return fStyle; }
    // Points the reference back at what a new reference of its kind points at; a colour reference
    // of a kind without a default keeps its target.
    void SetDefault() { SetStyle(DefaultStyle()); }
    // The same without marking a change, for a reference whose style is being deleted: one that
    // would keep it names no style instead.
    void ResetToDefault()
    {
        TStyle* fallback = DefaultStyle();
        fStyle = fallback == fStyle ? nullptr : fallback;
    }
    // Empties the reference without marking a change (a deleted style, a cleared action panel).
    void Clear() { fStyle = nullptr; }

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const;
    void ReadDataFromStream(TValueReader& Reader, TFileVersion Version);
    void WriteDataToStream_1_0(TValueWriter& Writer) const { WriteDataToStream(Writer, TFileVersion::v1_0); }
    void WriteDataToStream_2_0(TValueWriter& Writer) const { WriteDataToStream(Writer, TFileVersion::v2_0); }
    void ReadDataFromStream_1_0(TValueReader& Reader) { ReadDataFromStream(Reader, TFileVersion::v1_0); }
    void ReadDataFromStream_2_0(TValueReader& Reader) { ReadDataFromStream(Reader, TFileVersion::v2_0); }

protected:
    TStyleBridge(TQuorima* Quorima, TQuorimaComponent* Owner, TContainerType RootType);

    // The project's default style for this reference (nil when there is none).
    virtual TStyle* DefaultStyle() const = 0;
    // Whether a found component is a style of this reference's kind.
    virtual bool Accepts(const TStyle* Style) const = 0;
    // The members a kind stores in front of the link.
    virtual void WriteOwnMembers(TValueWriter& /*Writer*/) const {}
    virtual void ReadOwnMembers(TValueReader& /*Reader*/) {}

    void SetStyle(TStyle* Value) { SetAndMarkChanged(fStyle, Value); }
    void CopyStyleTo(TStyleBridge* Target) const;

    TStyle* fStyle = nullptr;

private:
    TContainer* RootContainer() const;

    TContainerType fRootType;
};

// Stored as one byte; a file may hold any value, which is kept (the values beyond these two have
// no default style).
enum TColorBridgeType : uint8_t { cbtLine, cbtBrush };

class TColorStyleBridge : public TStyleBridge {
public:
    TColorStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, TColorBridgeType _ColorBridgeType);

    TColorBridgeType ColorBridgeType() const { return fColorBridgeType; }
    TColorStyle* ColorStyle() const;
    void SetColorStyle(TColorStyle* Value);

    std::unique_ptr<TColorStyleBridge> Clone(TQuorima* _Quorima, TQuorimaComponent* _Owner) const;
    // Copies the target only: the kinds of an element's references are fixed by the element.
    void CopyTo(TColorStyleBridge* Target) const { CopyStyleTo(Target); }

protected:
    TStyle* DefaultStyle() const override;
    bool Accepts(const TStyle* Style) const override;
    void WriteOwnMembers(TValueWriter& Writer) const override;
    void ReadOwnMembers(TValueReader& Reader) override;

private:
    TColorBridgeType fColorBridgeType;
};

class TFontStyleBridge : public TStyleBridge {
public:
    // Without a default the reference starts (and falls back) to no font at all.
    TFontStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, bool HasDefault);

    bool HasDefault() const { return fHasDefault; }
    TFontStyle* FontStyle() const;
    void SetFontStyle(TFontStyle* Value);

    std::unique_ptr<TFontStyleBridge> Clone(TQuorima* _Quorima, TQuorimaComponent* _Owner) const;
    void CopyTo(TFontStyleBridge* Target) const { CopyStyleTo(Target); }

protected:
    TStyle* DefaultStyle() const override;
    bool Accepts(const TStyle* Style) const override;

private:
    bool fHasDefault;
};

class TStringStyleBridge : public TStyleBridge {
public:
    TStringStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner);

    TStringStyle* StringStyle() const;
    void SetStringStyle(TStringStyle* Value);

    std::unique_ptr<TStringStyleBridge> Clone(TQuorima* _Quorima, TQuorimaComponent* _Owner) const;
    void CopyTo(TStringStyleBridge* Target) const { CopyStyleTo(Target); }

protected:
    TStyle* DefaultStyle() const override;
    bool Accepts(const TStyle* Style) const override;
};

class TImageStyleBridge : public TStyleBridge {
public:
    // _IsPageBridge: a change of this reference is an edit of its page (page undo).
    TImageStyleBridge(TQuorima* _Quorima, TQuorimaComponent* _Owner, bool _IsPageBridge);

    bool IsPageBridge() const { return fIsPageBridge; }
    TImageStyle* ImageStyle() const;
    void SetImageStyle(TImageStyle* Value);

    std::unique_ptr<TImageStyleBridge> Clone(TQuorima* _Quorima, TQuorimaComponent* _Owner) const;
    void CopyTo(TImageStyleBridge* Target) const { CopyStyleTo(Target); }

protected:
    TStyle* DefaultStyle() const override;
    bool Accepts(const TStyle* Style) const override;
    void WriteOwnMembers(TValueWriter& Writer) const override;
    void ReadOwnMembers(TValueReader& Reader) override;

private:
    bool fIsPageBridge;
};
