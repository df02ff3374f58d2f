// The project's copy and paste through the system clipboard, one private format per kind of
// component. Pasted bytes may come from any program: they are read like a project file, bounded by
// what is there, and every damage raises the stream's read errors.

#include "model/Clipboard.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/StructureTree.h"
#include "model/ValueStream.h"
#include "model/VisualElement.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <iterator>
#include <vector>

namespace {

// What a format carries: the components of one root container (for elements the active page's
// groups and elements instead).
struct TFormatKind {
    const char* Name;
    TContainerType Root;
    TQuorimaComponentType ComponentType;
    TStyleType StyleType;
};

constexpr TFormatKind kFormats[] = {
    {"CF_QUORIMA_VISUAL_ELEMENTS_FORMAT", ctElements, ectVisualElement, stNone},
    {"CF_QUORIMA_PAGE_FORMAT", ctPages, ectPage, stNone},
    {"CF_QUORIMA_LAYER_FORMAT", ctLayers, ectLayer, stNone},
    {"CF_QUORIMA_TABLE_FORMAT", ctTables, ectTable, stNone},
    {"CF_QUORIMA_SCRIPT_FORMAT", ctScripts, ectScript, stNone},
    {"CF_QUORIMA_COLOR_STYLE_FORMAT", ctColorStyles, ectStyle, stColor},
    {"CF_QUORIMA_FONT_STYLE_FORMAT", ctFontStyles, ectStyle, stFont},
    {"CF_QUORIMA_STRING_STYLE_FORMAT", ctStringStyles, ectStyle, stString},
    {"CF_QUORIMA_IMAGE_STYLE_FORMAT", ctImageStyles, ectStyle, stImage},
};

const TFormatKind* KindOf(TCF_QUORIMA_CLIPBOARD_FORMAT Format)
{
    return Format < std::size(kFormats) ? &kFormats[Format] : nullptr;
}

bool IsElementsFormat(const TFormatKind& Kind)
{
    return Kind.Root == ctElements;
}

// Whether an item's tags are those the format carries.
bool Accepts(const TFormatKind& Kind, const TComponentTags& Tags)
{
    if (IsElementsFormat(Kind))
        return Tags.ComponentType == ectContainer || Tags.ComponentType == ectVisualElement;
    return Tags.ComponentType == Kind.ComponentType && Tags.StyleType == Kind.StyleType;
}

bool HasKind(const TFormatKind& Kind, const TQuorimaComponent* Component)
{
    return Component->ComponentType() == Kind.ComponentType && Component->StyleType() == Kind.StyleType;
}

bool IsSelected(const TQuorimaComponent* Component)
{
    const auto* layered = dynamic_cast<const TLayeredComponent*>(Component);
    return layered && layered->Selected();
}

// The selected children of Container, in list order.
std::vector<const TQuorimaComponent*> SelectedChildren(const TContainer* Container)
{
    std::vector<const TQuorimaComponent*> items;
    if (Container)
        for (const auto& child : Container->list())
            if (IsSelected(child.get()))
                items.push_back(child.get());
    return items;
}

// The components of the selected nodes below Root's node in the structure tree; none without a
// tree or such a node, so that the payload is an empty one rather than no payload at all.
std::vector<const TQuorimaComponent*> SelectedNodes(const TProject& Project, const TContainer* Root,
                                                    const TFormatKind& Kind)
{
    std::vector<const TQuorimaComponent*> items;
    TStructureTree* tree = Project.VST_Structure();
    const QModelIndex node = Project.GetNodeForData(Root);
    if (!tree || !node.isValid())
        return items;
    for (int row = 0; row < tree->rowCount(node); ++row) {
        const QModelIndex child = tree->index(row, 0, node);
        if (tree->IsSelected(child) && HasKind(Kind, tree->Component(child)))
            items.push_back(tree->Component(child));
    }
    return items;
}

QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Reads one item of the payload into a new child of Target. A copy whose stored name is taken
// keeps the default name it was created with; an item that fails to read is taken out again.
TQuorimaComponent* PasteItem(const TFormatKind& Kind, TContainer& Target, TValueReader& Stream)
{
    const TComponentTags tags = ReadTypeGroup(Stream);
    TQuorimaComponent* child = Accepts(Kind, tags) ? Target.NewChildForTags(tags) : nullptr;
    if (!child || child->StyleType() != tags.StyleType || child->VisualElementType() != tags.VisualElementType) {
        if (child)
            Target.Extract(child);
        throw EReadError::InvalidPropertyValue();
    }
    const QString defaultName = child->Name();
    try {
        child->ReadDataFromStream(false, Stream, TFileVersion::v1_0);
    } catch (...) {
        Target.Extract(child);
        throw;
    }
    if (Target.ExistsOtherName(child))
        child->AssignName(defaultName);
    return child;
}

// A pasted group or element lands where the paste point puts it, selected.
void PlaceElement(TQuorimaComponent* Child, float dx, float dy)
{
    if (auto* group = dynamic_cast<TContainer*>(Child)) {
        group->OffsetElements(dx, dy);
        group->SetSelected(true);
    } else if (auto* element = dynamic_cast<TVisualElement*>(Child)) {
        TRectF r = element->Rect()->RectF();
        r.X += dx;
        r.Y += dy;
        element->Rect()->Assign(r);
        element->SetSelected(true);
    }
}

} // namespace

QString ClipboardFormatName(TCF_QUORIMA_CLIPBOARD_FORMAT Format)
{
    const TFormatKind* kind = KindOf(Format);
    return kind ? QString::fromLatin1(kind->Name) : QString();
}

void TProject::CopyFormatToStream(TCF_QUORIMA_CLIPBOARD_FORMAT Format, TValueWriter& Stream, float X, float Y) const
{
    const TFormatKind* kind = KindOf(Format);
    if (!kind)
        return;
    std::vector<const TQuorimaComponent*> items;
    if (IsElementsFormat(*kind))
        items = SelectedChildren(fActivePage);
    else if (kind->Root == ctPages)
        items = SelectedChildren(PageContainer());
    else
        items = SelectedNodes(*this, RootContainer(kind->Root), *kind);
    Stream.WriteListBegin();
    Stream.WriteInteger(int32_t(items.size()));
    if (IsElementsFormat(*kind)) {
        Stream.WriteSingle(X);
        Stream.WriteSingle(Y);
    }
    Stream.WriteListEnd();
    for (const TQuorimaComponent* item : items)
        item->WriteDataToStream(Stream, TFileVersion::v1_0);
}

void TProject::PasteFormatFromStream(TCF_QUORIMA_CLIPBOARD_FORMAT Format, TContainer* Container, TValueReader& Stream,
                                     float X, float Y)
{
    const TFormatKind* kind = KindOf(Format);
    if (!kind)
        return;
    TContainer* target = IsElementsFormat(*kind) ? Container : RootContainer(kind->Root);
    // Groups and elements go into pages and groups only.
    if (!target || (IsElementsFormat(*kind) && !target->IsElementContainer()))
        return;
    Stream.ReadListBegin();
    const int count = Stream.ReadCount();
    float dx = 0;
    float dy = 0;
    if (IsElementsFormat(*kind)) {
        dx = X - Stream.ReadSingle();
        dy = Y - Stream.ReadSingle();
    }
    Stream.ReadListEnd();
    for (int i = 0; i < count; ++i) {
        TQuorimaComponent* child = PasteItem(*kind, *target, Stream);
        if (IsElementsFormat(*kind)) {
            PlaceElement(child, dx, dy);
        } else if (auto* page = dynamic_cast<TPage*>(child)) {
            // The code read is the source page's: a copy must not pass for it when scanned.
            page->AdaptProjectPageIdentifier();
            page->SetSelected(true);
            RegisterPageActionManager(page);
        }
    }
}

void TProject::CopyToClipboard(TCF_QUORIMA_CLIPBOARD_FORMAT Format, float X, float Y)
{
    QClipboard* clipboard = SystemClipboard();
    const QString name = ClipboardFormatName(Format);
    if (!clipboard || name.isEmpty())
        return;
    TValueWriter writer;
    CopyFormatToStream(Format, writer, X, Y);
    auto* data = new QMimeData;
    data->setData(name, writer.Data());
    clipboard->setMimeData(data);
}

void TProject::PasteFromClipboard(TContainer* Container, TCF_QUORIMA_CLIPBOARD_FORMAT Format, float X, float Y)
{
    if (fActivePage)
        fActivePage->SetSelected(false);
    const QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    const QString name = ClipboardFormatName(Format);
    if (!data || name.isEmpty() || !data->hasFormat(name))
        return;
    const QByteArray payload = data->data(name);
    if (payload.isEmpty())
        return;
    TValueReader reader(payload);
    PasteFormatFromStream(Format, Container, reader, X, Y);
}
