#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/LayeredComponent.h"
#include "model/NameNumbering.h"
#include "model/StringHash.h"

class QPainter;
class TLayer;
class TStyle;
class TQuickPixel;
class TScanDataTable;

// The one class that holds components: the project's root containers, pages and element groups.
// The children are owned and kept in order; the order is the drawing order (the last child lies
// on top).
class TContainer : public TLayeredComponent {
public:
    using TChildList = std::vector<std::unique_ptr<TQuorimaComponent>>;

    // A root container (no parent), a page (see TPage) or a group (ctElements inside a page).
    TContainer(TQuorima* Quorima, TPage* Page, TContainer* Container, TLayer* Layer,
               TQuorimaComponentType ctype, TContainerType ContainerType);
    ~TContainer() override;

    TContainerType ContainerType() const { return fContainerType; }
    int Count() const { return int(fList.size()); }
    const TChildList& list() const { return fList; }
    TQuorimaComponent* GetItem(int index) const;
    int IndexOf(const TQuorimaComponent* com) const;
    bool IsRoot() const { return !Container() && fContainerType != ctElements; }
    // A page or a group below a page.
    bool IsElementContainer() const { return fContainerType == ctElements; }

    // Creates a component of class T as the last child: T(Quorima, Page, this, Args...).
    template <typename T, typename... A>
    T* NewChild(TPage* Page, A&&... Args)
    {
        auto child = std::make_unique<T>(Quorima(), Page, this, std::forward<A>(Args)...);
        T* raw = child.get();
        AddChild(std::move(child));
        return raw;
    }
    // Creates a component of class T as the last child without a name of its own: the copy that
    // is about to be made into it brings one.
    template <typename T, typename... A>
    T* NewCopy(TPage* Page, A&&... Args)
    {
        auto child = std::make_unique<T>(Quorima(), Page, this, std::forward<A>(Args)...);
        T* raw = child.get();
        AppendChild(std::move(child));
        MarkChanged();
        return raw;
    }
    // Names a new child with the first free default name of its kind and appends it.
    void AddChild(std::unique_ptr<TQuorimaComponent> Child);
    // Appends a child that already has its name (record readers, undo).
    void AppendChild(std::unique_ptr<TQuorimaComponent> Child);
    // Takes a child out of the list; the caller owns it.
    std::unique_ptr<TQuorimaComponent> Extract(TQuorimaComponent* Child);
    // Frees and removes the child at Index.
    void Delete(int Index);
    void Clear();

    // Flags: stored masked by the layer, then handed on unmasked to the children.
    void SetLocked(bool Value) override;
    void SetCanEdit(bool Value) override;
    void SetSelected(bool Value) override;
    void SetLayer(TLayer* Value) override;

    // Names and lookups; all name comparisons are exact.
    bool ExistsName(const QString& _name) const;
    bool ExistsOtherName(const TQuorimaComponent* c, const QString& _name) const;
    bool ExistsOtherName(const TQuorimaComponent* c) const { return ExistsOtherName(c, c->Name()); }
    bool ExistsGlobalName(const QString& _name) const;
    bool Exists(const TQuorimaComponent* c) const { return IndexOf(c) >= 0; }
    bool ExistsGlobal(const TQuorimaComponent* c) const;
    QString GetNewName(const QString& defaultname) const;
    QString GetNewName(const TQuorimaComponent* c) const { return GetNewName(c->GetDefaultName()); }
    QString GetGlobalName(const TQuorimaComponent* c) const;
    TQuorimaComponent* GetComponentByName(const QString& _name) const;
    // The component that Path (names joined by ":") names below this container: each step is the
    // first child bearing the text up to the next ":"; the rest is followed into a page or a group
    // and ignored below anything else. Nil for an empty path or a step that names no child.
    TQuorimaComponent* GetComponentFromLink(QStringView Path) const;
    TPage* GetPageComponent() const;

    // Index links: how stored records refer to components of root containers.
    QString GetIndexLinkOfComponent(const TQuorimaComponent* com) const;
    TQuorimaComponent* GetComponentFromIndexLink(const QString& Link) const;

    // Geometry of the elements below. An empty container has no bounds: ask HasBounds first.
    bool HasBounds(bool VisibleOnly = false) const;
    TRectF GetBoundsRect() const;
    float Actual_X() const { return Bounds(false).X; }
    float Actual_Y() const { return Bounds(false).Y; }
    float Actual_Width() const { return Bounds(false).Width; }
    float Actual_Height() const { return Bounds(false).Height; }
    float Actual_Visible_X() const { return Bounds(true).X; }
    float Actual_Visible_Y() const { return Bounds(true).Y; }
    float Actual_Visible_Width() const { return Bounds(true).Width; }
    float Actual_Visible_Height() const { return Bounds(true).Height; }

    // Drawing dispatch: groups draw themselves, elements when slayer is nil or their layer.
    virtual void Draw(QPainter& g, TLayer* slayer, bool _print, bool _preview, bool _contour) const;
    virtual void Draw_JS(QString& sb, TLayer* slayer, bool _print) const;

    // The cells of the sets and digit boxes below: all emptied (without marking a change), or
    // written into a scan result table under the elements' links (a link already there is kept).
    void clearAllFilledCells();
    void WriteValuesToScanDataTable(TScanDataTable& ScanDataTable) const;

    // Editing in the page view (PageView.cpp). The selected children that are visible, not
    // locked, editable and on slayer (any layer when nil) are moved or resized by VectorF in
    // millimetres, by the handle of the current graphic cursor; a group passes it to its children.
    void Do_MoveOrEditObjects(const TPointF& VectorF, TLayer* slayer);
    // The outlines the same operation would give for Vector in display pixels, drawn dotted and
    // not-xor on Canvas (display pixels) by the view of this container's page.
    void Draw_MoveOrEditObjects(QPainter& Canvas, TLayer* slayer, const TPoint& Vector) const;
    // The selection frames of the selected children on slayer, into the page view's bitmap.
    void Draw_Select(TQuickPixel& q, TLayer* slayer) const;

    // ---- editing operations of a page designer (ContainerEditing.cpp) ------------------------
    // A child counts as selected when its Selected getter says so.

    // Root containers belong to the project and cannot be removed.
    bool RemoveAble() const { return Container() != nullptr; }
    // Selected child groups take Value through their Layer setter; selected child elements take it
    // directly.
    void SetSelectionsLayer(TLayer* Value);
    int GetSelectionsGroupCount() const;
    // The only selected child page, group or element; nil when none or several are selected.
    TLayeredComponent* GetSingleSelectionObject() const;
    // The mean of the centres of the selected child groups (their bounds; a group without elements
    // has none and is left out) and elements, plus the offsets; the offsets alone when nothing counts.
    TPointF GetSelectionsCenter(float OffsetX, float OffsetY) const;
    // Moves every element below by (dx, dy), without marking a change (pasted copies).
    void OffsetElements(float dx, float dy);

    // The z-order of the selected groups and elements (containers of elements only): they end at
    // the end (front) or the start (back) of the list, in the reverse of their former order.
    void BringSelectionsToFront();
    void SendSelectionsToBack();
    // Moves the last child to position index (nothing when index is not below Count - 1 or is
    // negative); undo puts a restored page back in its place with it.
    void MoveLastChildTo(int index);

    // Ungrouping: the selected children of every selected child group move into Container (as
    // copies, through TQuorima::MoveSelectionsToGroup); a group left empty is freed. A group that
    // keeps children which were not selected (on a hidden layer, say) stays with them.
    void MoveSelectionGroupsToContainer(TContainer* Container);
    // The same, repeated while selected child groups remain and a pass dissolved one (nested
    // groups come up when Container is this container); false when no child group was selected.
    bool MoveSelectionGroupsToContainer_Recursive(TContainer* Container);

    // A deleted layer or style: the elements below (and with IncludeSelf the containers of
    // elements, this one and its groups) that refer to it fall back on the project's defaults.
    // Nothing is marked changed.
    void DestroyLayerRefrences(const TLayer* Layer, bool IncludeSelf);
    void DestroyStyleRefrences(const TStyle* Style);

    // The script editor's completion lines: the container's link and, depth first, the links of
    // everything below, each quoted in Inserts and as a display line in Items.
    void AddProposalLinks(QStringList& Inserts, QStringList& Items) const;
    // One such line: the link quoted, and the link in the completion list's bold markup.
    static void AddProposalLink(const QString& Link, QStringList& Inserts, QStringList& Items);

    TQuorimaComponent* CloneInto(TContainer* Target) const override;
    // A root container's copy outside any parent.
    std::unique_ptr<TContainer> CloneRoot(TQuorima* Quorima) const;
    void CopyTo(TContainer* Target) const;

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

    // Appends a new child of the class that the type tags of a stored record select; nil when
    // this container holds no such kind (each kind only in its own root container, groups and
    // elements only in pages and groups).
    TQuorimaComponent* NewChildForTags(const TComponentTags& Tags);

    // Deeper nesting than this in a stored record is taken for damage; a container that deep
    // with children raises when it is written.
    static constexpr int kMaxNestingDepth = 64;

protected:
    QString LinkStep() const override;
    // The container part of the record; a page continues with its own members. With Copy, each
    // child is copied into Copy as soon as it is read, after the container's own parts.
    void WriteContainerData(TValueWriter& Writer, TFileVersion Version) const;
    void ReadContainerData(bool ReadHeader, TValueReader& Reader, TFileVersion Version, TContainer* Copy = nullptr);
    // CopyTo but for the children.
    void CopyOwnParts(TContainer* Target) const;

private:
    friend class TQuorimaComponent;

    // The name index: the children by name, kept in step with the list by every operation that
    // adds, removes or renames a child. Stored names need not be unique; a name borne by several
    // children is looked up in the list, where the first one wins.
    struct TNameEntry {
        TQuorimaComponent* Only;
        int Count;
    };
    void IndexName(TQuorimaComponent* Child, const QString& Name);
    void UnindexName(const TQuorimaComponent* Child, const QString& Name);
    void ChildRenamed(TQuorimaComponent* Child, const QString& NewName);
    // Room for this many children in the list and the name index.
    void Reserve(int Children);

    // A new child of the class that the type tags select, not yet in the list; nil when this
    // container holds no such kind.
    std::unique_ptr<TQuorimaComponent> MakeChildForTags(const TComponentTags& Tags);
    template <typename T, typename... A>
    std::unique_ptr<TQuorimaComponent> MakeChild(TPage* Page, A&&... Args)
    {
        return std::make_unique<T>(Quorima(), Page, this, std::forward<A>(Args)...);
    }
    // The child read, appended; nil for a record read and let go.
    TQuorimaComponent* ReadChild(TValueReader& Reader, TFileVersion Version);
    void ReadDiscardedProject(TValueReader& Reader, TFileVersion Version) const;
    // The containers above this one, and those of the records this project's record lies in.
    int NestingDepth() const;
    // Running bounds over the elements below; Width/Height undefined when nothing counted.
    struct TBounds {
        float MinX, MinY, MaxX, MaxY;
        bool Any;
    };
    void CollectBounds(TBounds& Bounds, bool VisibleOnly) const;
    TRectF Bounds(bool VisibleOnly) const;

    TContainerType fContainerType;
    TChildList fList;
    std::unordered_map<QString, TNameEntry, TStringHash> fNames;
    // Where new names of each stem go on from: told of every name that leaves the container.
    mutable TNameNumbering fNumbering;
};

// The root link name of a root container ("@Pages" ...).
QString RootLinkName(TContainerType Type);

// The clone pattern of the model's classes: a new object of the source's class, then the
// source's CopyTo into it.
template <typename T, typename... A>
T* CloneChildInto(const T& Source, TContainer* Target, TPage* Page, A&&... Args)
{
    T* clone = Target->NewCopy<T>(Page, std::forward<A>(Args)...);
    Source.CopyTo(clone);
    return clone;
}

template <typename T>
std::unique_ptr<T> CloneFreeStanding(const T& Source, TQuorima* Quorima)
{
    auto clone = std::make_unique<T>(Quorima, nullptr, nullptr);
    Source.CopyTo(clone.get());
    return clone;
}
