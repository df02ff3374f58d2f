/*
 * Implements the action panel: a TActions owns its categories, and each category owns its buttons,
 * through vectors of unique_ptr. Copies go through Clone, which builds a fresh object and fills it
 * with CopyTo, and child lists are rebuilt from clones that take the target's Quorima and owner.
 * Each stored record is a list holding the scalars plus a child count, followed by the children's
 * records and then the bridges' data. Reading appends children through AddButton or AddCategory,
 * so items already present are kept. Reorder moves ownership of existing objects and creates none.
 */
#include "model/Actions.h"

#include "model/ScriptBridge.h"
#include "model/StyleBridge.h"
#include "model/ValueStream.h"

namespace {

// Replaces Target's list by copies of Source's items, in order.
template <typename T>
void CopyList(const std::vector<std::unique_ptr<T>>& Source, std::vector<std::unique_ptr<T>>& Target,
              TQuorima* Quorima, TQuorimaComponent* Owner)
{
    // Target's old items are destroyed first. Each copy is made with the Quorima and Owner passed
    // in, not the source's.
    Target.clear();
    for (const auto& item : Source)
        Target.push_back(item->Clone(Quorima, Owner));
}

// Frees Item when List holds it.
template <typename T>
void EraseItem(std::vector<std::unique_ptr<T>>& List, const T* Item)
{
    // Matches by address only; an Item the list does not hold changes nothing.
    std::erase_if(List, [Item](const std::unique_ptr<T>& held) { return held.get() == Item; });
}

// Moves the item of List that is Item into Target; nothing when List does not hold it.
template <typename T>
void MoveItem(std::vector<std::unique_ptr<T>>& List, const T* Item, std::vector<std::unique_ptr<T>>& Target)
{
    // Earlier moves leave null slots behind. Checking held first keeps a null Item from matching
    // one of those empty slots.
    for (auto& held : List)
        if (held && held.get() == Item) {
            // The slot left behind is null and stays in List; AppendRest skips it later.
            Target.push_back(std::move(held));
            return;
        }
}

// Appends what is left in List (the items no order named), in their old order.
template <typename T>
void AppendRest(std::vector<std::unique_ptr<T>>& List, std::vector<std::unique_ptr<T>>& Target)
{
    // Null slots are the items already moved.
    for (auto& held : List)
        if (held)
            Target.push_back(std::move(held));
}

template <typename T>
T* AppendNew(std::vector<std::unique_ptr<T>>& List, TQuorima* Quorima, TQuorimaComponent* Owner)
{
    // The list keeps ownership; the returned pointer is valid until the item is erased or the list
    // is cleared.
    List.push_back(std::make_unique<T>(Quorima, Owner));
    return List.back().get();
}

// The copy pattern of the panel's classes: a new object with the same owner, then CopyTo.
template <typename T>
std::unique_ptr<T> CloneOf(const T& Source, TQuorima* Quorima, TQuorimaComponent* Owner)
{
    auto clone = std::make_unique<T>(Quorima, Owner);
    Source.CopyTo(clone.get());
    return clone;
}

} // namespace

// ---- item -----------------------------------------------------------------------------------

void TActionsItem::CopyItemTo(TActionsItem* Target) const
{
    // Only the shared caption and status; subclasses copy their own parts.
    Target->fText = fText;
    Target->fViewStatus = fViewStatus;
}

void TActionsItem::WriteItem(TValueWriter& Writer) const
{
    // Same order as ReadItem.
    Writer.WriteString(fText);
    Writer.WriteEnum(fViewStatus);
}

void TActionsItem::ReadItem(TValueReader& Reader)
{
    fText = Reader.ReadString();
    fViewStatus = Reader.ReadEnum(vsAll);
}

// ---- button ---------------------------------------------------------------------------------

TActionButton::TActionButton(TQuorima* Quorima, TQuorimaComponent* Owner)
    : TActionsItem(Quorima, Owner),
      fImageStyleBridge(std::make_unique<TImageStyleBridge>(Quorima, Owner, false)),
      fScriptBridge(std::make_unique<TScriptBridge>(Quorima, Owner))
{
}

// Defined here, where the bridge types are complete, so unique_ptr can destroy them.
TActionButton::~TActionButton() = default;

std::unique_ptr<TActionButton> TActionButton::Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const
{
    return CloneOf(*this, Quorima, Owner);
}

void TActionButton::CopyTo(TActionButton* Target) const
{
    if (!Target)
        return;
    CopyItemTo(Target);
    fImageStyleBridge->CopyTo(Target->fImageStyleBridge.get());
    // The target's script bridge is given the source's script through AssignScript instead of
    // copying the bridge.
    Target->fScriptBridge->AssignScript(fScriptBridge->Script());
}

void TActionButton::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    // Button record: a list of caption and status, then the picture data and the script data
    // outside the list. ReadDataFromStream reads the same order.
    Writer.WriteListBegin();
    WriteItem(Writer);
    Writer.WriteListEnd();
    fImageStyleBridge->WriteDataToStream(Writer, Version);
    fScriptBridge->WriteDataToStream(Writer, Version);
}

void TActionButton::ReadDataFromStream(TValueReader& Reader, TFileVersion Version)
{
    Reader.ReadListBegin();
    ReadItem(Reader);
    Reader.ReadListEnd();
    fImageStyleBridge->ReadDataFromStream(Reader, Version);
    fScriptBridge->ReadDataFromStream(Reader, Version);
}

// ---- category -------------------------------------------------------------------------------

TActionsCategory::TActionsCategory(TQuorima* Quorima, TQuorimaComponent* Owner)
    : TActionsItem(Quorima, Owner)
{
}

TActionsCategory::~TActionsCategory() = default;

TActionButton* TActionsCategory::AddButton()
{
    return AppendNew(fButtons, Quorima(), Owner());
}

void TActionsCategory::DeleteButton(const TActionButton* Button)
{
    EraseItem(fButtons, Button);
}

std::unique_ptr<TActionsCategory> TActionsCategory::Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const
{
    return CloneOf(*this, Quorima, Owner);
}

void TActionsCategory::CopyTo(TActionsCategory* Target) const
{
    if (!Target)
        return;
    CopyItemTo(Target);
    CopyList(fButtons, Target->fButtons, Target->Quorima(), Target->Owner());
}

void TActionsCategory::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    Writer.WriteListBegin();
    WriteItem(Writer);
    // The count sits inside the list and the buttons follow after it. For example, three buttons
    // give list(text, status, 3) followed by three button records.
    Writer.WriteInteger(int32_t(fButtons.size()));
    Writer.WriteListEnd();
    for (const auto& button : fButtons)
        button->WriteDataToStream(Writer, Version);
}

void TActionsCategory::ReadDataFromStream(TValueReader& Reader, TFileVersion Version)
{
    Reader.ReadListBegin();
    ReadItem(Reader);
    // The buttons read are appended after any the category already has.
    const int32_t count = Reader.ReadCount();
    Reader.ReadListEnd();
    for (int32_t i = 0; i < count; ++i)
        AddButton()->ReadDataFromStream(Reader, Version);
}

// ---- panel ----------------------------------------------------------------------------------

TActions::TActions(TQuorima* Quorima, TQuorimaComponent* Owner)
    : TQuorimaObject(Quorima, Owner),
      fFontStyleBridge(std::make_unique<TFontStyleBridge>(Quorima, Owner, false))
{
}

TActions::~TActions() = default;

void TActions::SetInRange(int32_t& Field, int32_t Value, int32_t Low, int32_t High)
{
    // Out-of-range values are dropped silently. For example, SetButtonsWidth(600) leaves the width
    // at 240 and marks nothing changed.
    if (Value >= Low && Value <= High)
        SetAndMarkChanged(Field, Value);
}

TActionsCategory* TActions::AddCategory()
{
    return AppendNew(fCategories, Quorima(), Owner());
}

void TActions::DeleteCategory(const TActionsCategory* Category)
{
    EraseItem(fCategories, Category);
}

void TActions::Reorder(const std::vector<TCategoryOrder>& Order)
{
    // Everything is taken out first, so that a button can go to a category that comes earlier.
    TCategoryList categories;
    categories.swap(fCategories);
    std::vector<TActionsCategory*> owners;
    // buttons[i] receives the buttons of owners[i], so leftovers can be returned to the category
    // they came from.
    std::vector<TActionsCategory::TButtonList> buttons(categories.size());
    for (size_t i = 0; i < categories.size(); ++i) {
        owners.push_back(categories[i].get());
        buttons[i].swap(categories[i]->fButtons);
    }

    // Example: with A(a1, a2) and B(b1), the order [{B, [a2]}] moves B first and puts a2 into it.
    // A is then appended as a leftover, b1 goes back to B and a1 to A, giving B(a2, b1), A(a1).
    for (const TCategoryOrder& entry : Order) {
        MoveItem(categories, entry.Category, fCategories);
        // When MoveItem moved nothing (a category that is not the panel's, or one already taken),
        // the back is some other category, and the entry's buttons are left alone.
        if (fCategories.empty() || fCategories.back().get() != entry.Category)
            continue;
        for (TActionButton* button : entry.Buttons)
            for (auto& list : buttons)
                MoveItem(list, button, entry.Category->fButtons);
    }
    AppendRest(categories, fCategories);
    // Buttons left out go back to the end of their own category.
    for (size_t i = 0; i < buttons.size(); ++i)
        AppendRest(buttons[i], owners[i]->fButtons);
}

void TActions::Clear()
{
    // Freeing the categories frees their buttons too.
    fCategories.clear();
    fFontStyleBridge->Clear();
}

template <typename F>
void TActions::ForEachButton(F Action) const
{
    for (const auto& category : fCategories)
        for (const auto& button : category->Buttons())
            Action(*button);
}

void TActions::DestroyScriptsRefrences(const TScript* Script)
{
    // Forget is called on every button's script bridge, whatever script it holds.
    ForEachButton([&](TActionButton& button) { button.ScriptBridge()->Forget(Script); });
}

void TActions::DestroyImageStyleRefrences(const TImageStyle* ImageStyle)
{
    ForEachButton([&](TActionButton& button) {
        // Only the pictures that are ImageStyle are emptied; other pictures stay.
        if (button.ImageStyleBridge()->ImageStyle() == ImageStyle)
            button.ImageStyleBridge()->Clear();
    });
}

std::unique_ptr<TActions> TActions::Clone(TQuorima* Quorima, TQuorimaComponent* Owner) const
{
    return CloneOf(*this, Quorima, Owner);
}

void TActions::CopyTo(TActions* Target) const
{
    if (!Target)
        return;
    // Clear also empties the target's font reference before the source's is copied.
    Target->Clear();
    Target->fButtonsWidth = fButtonsWidth;
    Target->fButtonsHeight = fButtonsHeight;
    Target->fImageMargin = fImageMargin;
    Target->fAskOnDelete = fAskOnDelete;
    Target->fAutoOffset = fAutoOffset;
    Target->fVerticalCategory = fVerticalCategory;
    Target->fUsePlusMinus = fUsePlusMinus;
    // The clones take the target's Quorima and owner, so they belong to the target panel.
    CopyList(fCategories, Target->fCategories, Target->Quorima(), Target->Owner());
    fFontStyleBridge->CopyTo(Target->fFontStyleBridge.get());
}

void TActions::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    Writer.WriteListBegin();
    Writer.WriteInteger(fButtonsWidth);
    Writer.WriteInteger(fButtonsHeight);
    Writer.WriteInteger(fImageMargin);
    // Four flags in a fixed order, which the loop in ReadDataFromStream reads back.
    for (const bool flag : {fAskOnDelete, fAutoOffset, fVerticalCategory, fUsePlusMinus})
        Writer.WriteBoolean(flag);
    Writer.WriteInteger(int32_t(fCategories.size()));
    Writer.WriteListEnd();
    for (const auto& category : fCategories)
        category->WriteDataToStream(Writer, Version);
    fFontStyleBridge->WriteDataToStream(Writer, Version);
}

void TActions::ReadDataFromStream(TValueReader& Reader, TFileVersion Version)
{
    Reader.ReadListBegin();
    fButtonsWidth = Reader.ReadInteger();
    fButtonsHeight = Reader.ReadInteger();
    fImageMargin = Reader.ReadInteger();
    for (bool* flag : {&fAskOnDelete, &fAutoOffset, &fVerticalCategory, &fUsePlusMinus})
        *flag = Reader.ReadBoolean();
    // Categories read are appended after existing ones, and the sizes above are stored without the
    // setters' range checks.
    const int32_t count = Reader.ReadCount();
    Reader.ReadListEnd();
    for (int32_t i = 0; i < count; ++i)
        AddCategory()->ReadDataFromStream(Reader, Version);
    // The font data comes last, after every category record.
    fFontStyleBridge->ReadDataFromStream(Reader, Version);
}
