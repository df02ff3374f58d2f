#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "model/QuorimaComponent.h"

class TFontStyleBridge;
class TImageStyle;
class TImageStyleBridge;
class TScript;
class TScriptBridge;

// Where a category or button shows: on the desktop, on mobile devices, or everywhere.
enum TViewStatus : uint8_t { vsMachine, vsMobile, vsAll };

// What categories and buttons share: a caption and the views it shows in.
class TActionsItem : public TQuorimaObject {
public:
    using TQuorimaObject::TQuorimaObject;

    const QString& Text() const { return fText; }
    void SetText(const QString& Value) { fText = Value; }
    TViewStatus ViewStatus() const { return fViewStatus; }
    void SetViewStatus(TViewStatus Value) { fViewStatus = Value; }

protected:
    void CopyItemTo(TActionsItem* Target) const;
    // The caption and the status byte, the first members of both records.
    void WriteItem(TValueWriter& Writer) const;
    void ReadItem(TValueReader& Reader);

private:
    QString fText;
    TViewStatus fViewStatus = vsMachine;
};

// A button that runs a project script, with a caption and a picture.
class TActionButton : public TActionsItem {
public:
    TActionButton(TQuorima* Quorima, TQuorimaComponent* Owner);
    ~TActionButton() override;

    TImageStyleBridge* ImageStyleBridge() const { return fImageStyleBridge.get(); }
    TScriptBridge* ScriptBridge() const { return fScriptBridge.get(); }

    std::unique_ptr<TActionButton> Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const;
    // Caption, status, and the same picture and script.
    void CopyTo(TActionButton* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const;
    void ReadDataFromStream(TValueReader& Reader, TFileVersion Version);

private:
    std::unique_ptr<TImageStyleBridge> fImageStyleBridge;
    std::unique_ptr<TScriptBridge> fScriptBridge;
};

// A titled group of buttons.
class TActionsCategory : public TActionsItem {
    friend class TActions; // reordering moves buttons between categories
public:
    using TButtonList = std::vector<std::unique_ptr<TActionButton>>;

    TActionsCategory(TQuorima* Quorima, TQuorimaComponent* Owner);
    ~TActionsCategory() override;

    const TButtonList& Buttons() const { return fButtons; }
    TActionButton* AddButton();
    void Clear() { fButtons.clear(); }
    // Frees Button when it is one of this category's.
    void DeleteButton(const TActionButton* Button);

    std::unique_ptr<TActionsCategory> Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const;
    // Caption and status; the target's buttons are replaced by copies of these.
    void CopyTo(TActionsCategory* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const;
    // Appends a button for every stored one.
    void ReadDataFromStream(TValueReader& Reader, TFileVersion Version);

private:
    TButtonList fButtons;
};

// A panel of action buttons in categories: the project's own and each table's "functions".
class TActions : public TQuorimaObject {
public:
    using TCategoryList = std::vector<std::unique_ptr<TActionsCategory>>;

    TActions(TQuorima* Quorima, TQuorimaComponent* Owner);
    ~TActions() override;

    int32_t ButtonsWidth() const { return fButtonsWidth; }
    int32_t ButtonsHeight() const { return fButtonsHeight; }
    int32_t ImageMargin() const { return fImageMargin; }
    // Values outside 50..500, 24..240 and 1..100 are ignored; a new value marks the project changed.
    void SetButtonsWidth(int32_t Value) { SetInRange(fButtonsWidth, Value, 50, 500); }
    void SetButtonsHeight(int32_t Value) { SetInRange(fButtonsHeight, Value, 24, 240); }
    void SetImageMargin(int32_t Value) { SetInRange(fImageMargin, Value, 1, 100); }
    bool AskOnDelete() const { return fAskOnDelete; }
    void SetAskOnDelete(bool Value) { fAskOnDelete = Value; }
    bool AutoOffset() const { return fAutoOffset; }
    void SetAutoOffset(bool Value) { fAutoOffset = Value; }
    bool VerticalCategory() const { return fVerticalCategory; }
    void SetVerticalCategory(bool Value) { fVerticalCategory = Value; }
    bool UsePlusMinus() const { return fUsePlusMinus; }
    void SetUsePlusMinus(bool Value) { fUsePlusMinus = Value; }
    TFontStyleBridge* FontStyleBridge() const { return fFontStyleBridge.get(); }
    const TCategoryList& Categories() const { return fCategories; }
    TActionsCategory* AddCategory();
    // Frees Category, with its buttons, when it is one of this panel's.
    void DeleteCategory(const TActionsCategory* Category);

    // The categories and buttons in a new order: the categories as listed, each with the buttons
    // listed for it (a button may move to another category). Categories and buttons of the panel
    // that the order leaves out keep their places after those listed; anything listed that is
    // not the panel's is ignored.
    struct TCategoryOrder {
        TActionsCategory* Category;
        std::vector<TActionButton*> Buttons;
    };
    void Reorder(const std::vector<TCategoryOrder>& Order);

    // Frees the categories and empties the font reference; sizes and flags stay.
    void Clear();
    // Empties the button references to Script or ImageStyle (a deleted component).
    void DestroyScriptsRefrences(const TScript* Script);
    void DestroyImageStyleRefrences(const TImageStyle* ImageStyle);

    std::unique_ptr<TActions> Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const;
    void CopyTo(TActions* Target) const;

    // The records of both file versions are the same.
    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const;
    // Appends a category for every stored one; the sizes are taken as stored.
    void ReadDataFromStream(TValueReader& Reader, TFileVersion Version);

private:
    void SetInRange(int32_t& Field, int32_t Value, int32_t Low, int32_t High);
    template <typename F>
    void ForEachButton(F Action) const;

    int32_t fButtonsWidth = 240;
    int32_t fButtonsHeight = 40;
    int32_t fImageMargin = 4;
    bool fAskOnDelete = false;
    bool fAutoOffset = false;
    bool fVerticalCategory = false;
    bool fUsePlusMinus = false;
    std::unique_ptr<TFontStyleBridge> fFontStyleBridge;
    TCategoryList fCategories;
};
