#include "model/Container.h"

#include "model/DrawingLook.h"
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Script.h"
#include "model/Style.h"
#include "model/ScanDataTable.h"
#include "model/Table.h"
#include "model/ValueStream.h"
#include "model/VisualDigit.h"
#include "model/VisualElement.h"
#include "model/VisualImage.h"
#include "model/VisualPanel.h"
#include "model/VisualSet.h"
#include "model/VisualText.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr float kMaxSingle = std::numeric_limits<float>::max();
// "The groups are nested too deeply to be opened: more than %s levels!"
constexpr int kNestedTooDeeplyRow = 211;

// Parses the whole text as a decimal integer, as the stored index links are written.
int ParseIndex(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    const bool decimal = ok && !text.isEmpty()
        && std::all_of(text.begin() + (text[0] == u'-' || text[0] == u'+' ? 1 : 0), text.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!decimal)
        throw EConvertError::NotAnInteger(text);
    return value;
}

// A page read into a project's pages root gets its undo manager, with Snapshot. The managers are
// keyed by page name, and so are the sheets a page reads: a second page of a name already read
// stops the read with "Duplicates not allowed", and the open project stays as it was. A project
// stored among a container's children, let go once read, has no managers: no Snapshot is made
// for its pages, but its names are held to the same rule.
void AdoptReadPage(TProject& Project, const TContainer& Pages, TPage& Page, std::unique_ptr<TPage> Snapshot)
{
    if (Pages.ExistsOtherName(&Page))
        throw EReadError::DuplicatesNotAllowed();
    if (!Snapshot)
        return;
    Page.CopyAllButChildrenTo(Snapshot.get());
    Project.RegisterPageActionManager(&Page, std::move(Snapshot));
}

// Pages read into this project's pages root get undo snapshots.
bool KeepsUndoSnapshots(const TProject& Project)
{
    return Project.RecordDepth() == 0;
}

} // namespace

QString RootLinkName(TContainerType Type)
{
    switch (Type) {
    case ctPages: return QStringLiteral("@Pages");
    case ctTables: return QStringLiteral("@Tables");
    case ctScripts: return QStringLiteral("@Scripts");
    case ctLayers: return QStringLiteral("@Layers");
    case ctColorStyles: return QStringLiteral("@ColorStyles");
    case ctFontStyles: return QStringLiteral("@FontStyles");
    case ctStringStyles: return QStringLiteral("@StringStyles");
    case ctImageStyles: return QStringLiteral("@ImageStyles");
    case ctElements: break;
    }
    return {};
}

TContainer::TContainer(TQuorima* Quorima, TPage* Page, TContainer* Container, TLayer* Layer,
                       TQuorimaComponentType ctype, TContainerType ContainerType)
    : TLayeredComponent(Quorima, ContainerType == ctElements ? Page : nullptr, Container, ctype,
                        stNone, veElement),
      fContainerType(ContainerType)
{
    fLayer = Layer;
}

TContainer::~TContainer() = default;

TQuorimaComponent* TContainer::GetItem(int index) const
{
    return index >= 0 && index < Count() ? fList[size_t(index)].get() : nullptr;
}

int TContainer::IndexOf(const TQuorimaComponent* com) const
{
    for (int i = 0; i < Count(); ++i)
        if (fList[size_t(i)].get() == com)
            return i;
    return -1;
}

void TContainer::AddChild(std::unique_ptr<TQuorimaComponent> Child)
{
    // Set directly, not through SetName: a new page registers no undo manager here.
    Child->StoreName(GetNewName(Child.get()));
    MarkChanged();
    AppendChild(std::move(Child));
}

void TContainer::AppendChild(std::unique_ptr<TQuorimaComponent> Child)
{
    Child->fContainer = this;
    Child->fListed = true;
    IndexName(Child.get(), Child->fName);
    fList.push_back(std::move(Child));
}

std::unique_ptr<TQuorimaComponent> TContainer::Extract(TQuorimaComponent* Child)
{
    const int index = IndexOf(Child);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TQuorimaComponent> taken = std::move(fList[size_t(index)]);
    fList.erase(fList.begin() + index);
    UnindexName(taken.get(), taken->fName);
    taken->fContainer = nullptr;
    taken->fListed = false;
    return taken;
}

void TContainer::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    const auto doomed = fList.begin() + Index;
    UnindexName(doomed->get(), (*doomed)->fName);
    fList.erase(doomed);
}

void TContainer::Clear()
{
    fList.clear();
    fNames.clear();
    fNumbering.Clear();
}

void TContainer::IndexName(TQuorimaComponent* Child, const QString& Name)
{
    ++fNames.try_emplace(Name, TNameEntry{Child, 0}).first->second.Count;
}

void TContainer::UnindexName(const TQuorimaComponent* Child, const QString& Name)
{
    const auto entry = fNames.find(Name);
    if (entry == fNames.end())
        return;
    TNameEntry& names = entry->second;
    if (--names.Count == 0) {
        fNames.erase(entry);
        fNumbering.Freed(Name);
        return;
    }
    if (names.Count == 1) {
        const auto other = std::find_if(fList.begin(), fList.end(), [&](const auto& c) {
            return c.get() != Child && c->fName == Name;
        });
        names.Only = other != fList.end() ? other->get() : nullptr;
    }
}

void TContainer::ChildRenamed(TQuorimaComponent* Child, const QString& NewName)
{
    UnindexName(Child, Child->fName);
    IndexName(Child, NewName);
}

TQuorimaComponent* TContainer::GetComponentByName(const QString& Name) const
{
    const auto entry = fNames.find(Name);
    if (entry == fNames.end())
        return nullptr;
    if (entry->second.Count == 1)
        return entry->second.Only;
    for (const auto& child : fList)
        if (child->fName == Name)
            return child.get();
    return nullptr;
}

// ---- flags ----------------------------------------------------------------------------------

void TContainer::SetLocked(bool Value)
{
    TLayeredComponent::SetLocked(Value);
    for (auto& child : fList)
        if (auto* layered = dynamic_cast<TLayeredComponent*>(child.get()); layered && child->ComponentType() != ectPage)
            layered->SetLocked(Value);
}

void TContainer::SetCanEdit(bool Value)
{
    TLayeredComponent::SetCanEdit(Value);
    for (auto& child : fList)
        if (auto* layered = dynamic_cast<TLayeredComponent*>(child.get()); layered && child->ComponentType() != ectPage)
            layered->SetCanEdit(Value);
}

void TContainer::SetSelected(bool Value)
{
    TLayeredComponent::SetSelected(Value);
    for (auto& child : fList)
        if (auto* layered = dynamic_cast<TLayeredComponent*>(child.get()))
            layered->SetSelected(Value);
}

void TContainer::SetLayer(TLayer* Value)
{
    if (Value == fLayer)
        return;
    fLayer = Value;
    for (auto& child : fList) {
        auto* layered = dynamic_cast<TLayeredComponent*>(child.get());
        if (!layered)
            continue;
        if (auto* group = dynamic_cast<TContainer*>(layered)) {
            if (group->IsElementContainer() && group->ComponentType() == ectContainer)
                group->SetLayer(Value);
        } else {
            layered->SetLayer(Value);
        }
    }
    MarkChanged();
}

// ---- names and lookups ----------------------------------------------------------------------

bool TContainer::ExistsName(const QString& _name) const
{
    return fNames.contains(_name);
}

bool TContainer::ExistsOtherName(const TQuorimaComponent* c, const QString& _name) const
{
    const auto entry = fNames.find(_name);
    return entry != fNames.end() && (entry->second.Count > 1 || entry->second.Only != c);
}

bool TContainer::ExistsGlobalName(const QString& _name) const
{
    for (const auto& child : fList) {
        if (child->Name() == _name)
            return true;
        if (auto* inner = dynamic_cast<const TContainer*>(child.get()); inner && inner->ExistsName(_name))
            return true;
    }
    return false;
}

bool TContainer::ExistsGlobal(const TQuorimaComponent* c) const
{
    for (const auto& child : fList) {
        if (child.get() == c)
            return true;
        if (auto* inner = dynamic_cast<const TContainer*>(child.get()); inner && inner->Exists(c))
            return true;
    }
    return false;
}

QString TContainer::GetNewName(const QString& defaultname) const
{
    return fNumbering.NewName(defaultname, [this](const QString& name) { return ExistsName(name); });
}

QString TContainer::GetGlobalName(const TQuorimaComponent* c) const
{
    const QString base = c->GetDefaultName();
    for (qint64 n = 1;; ++n) {
        QString name = base + QString::number(n);
        if (!ExistsGlobalName(name))
            return name;
    }
}

TQuorimaComponent* TContainer::GetComponentFromLink(QStringView Path) const
{
    // One name per step, up to the next ":". Only pages and groups hold what a further step can
    // name: below anything else the rest of the link is ignored, as the link of a table's field
    // ("@Tables:Results:Field") still names the table. A name holding ":" is cut there like any
    // other step.
    const TContainer* container = this;
    for (;;) {
        if (Path.isEmpty())
            return nullptr;
        const qsizetype colon = Path.indexOf(u':');
        TQuorimaComponent* found = container->GetComponentByName(Path.first(colon < 0 ? Path.size() : colon).toString());
        const QStringView rest = colon < 0 ? QStringView() : Path.sliced(colon + 1);
        auto* inner = dynamic_cast<const TContainer*>(found);
        if (!inner || rest.isEmpty())
            return found;
        container = inner;
        Path = rest;
    }
}

TPage* TContainer::GetPageComponent() const
{
    if (auto* page = dynamic_cast<const TPage*>(this))
        return const_cast<TPage*>(page);
    return Page();
}

QString TContainer::LinkStep() const
{
    return IsRoot() ? RootLinkName(fContainerType) : Name();
}

// ---- index links ----------------------------------------------------------------------------

QString TContainer::GetIndexLinkOfComponent(const TQuorimaComponent* com) const
{
    const int index = IndexOf(com);
    if (index < 0)
        return {};
    if (!Container())
        return QString::number(index);
    return Container()->GetIndexLinkOfComponent(this) + u'.' + QString::number(index);
}

TQuorimaComponent* TContainer::GetComponentFromIndexLink(const QString& Link) const
{
    if (Link.isEmpty())
        return nullptr;
    const qsizetype colon = Link.indexOf(u':');
    const int index = ParseIndex(colon < 0 ? Link : Link.left(colon));
    TQuorimaComponent* found = GetItem(index);
    if (!found)
        return nullptr;
    const QString rest = colon < 0 ? QString() : Link.mid(colon + 1);
    auto* inner = dynamic_cast<TContainer*>(found);
    if (inner && inner->IsElementContainer() && !rest.isEmpty())
        return inner->GetComponentFromIndexLink(rest);
    return found;
}

// ---- geometry -------------------------------------------------------------------------------

void TContainer::CollectBounds(TBounds& Bounds, bool VisibleOnly) const
{
    for (const auto& child : fList) {
        if (auto* group = dynamic_cast<const TContainer*>(child.get())) {
            group->CollectBounds(Bounds, VisibleOnly);
            continue;
        }
        auto* element = dynamic_cast<const TVisualElement*>(child.get());
        if (!element || (VisibleOnly && !(element->Layer() && element->Layer()->Visible())))
            continue;
        const TRectF& r = element->Rect()->RectF();
        Bounds.MinX = std::min(Bounds.MinX, r.X);
        Bounds.MinY = std::min(Bounds.MinY, r.Y);
        Bounds.MaxX = std::max(Bounds.MaxX, r.X + r.Width);
        Bounds.MaxY = std::max(Bounds.MaxY, r.Y + r.Height);
        Bounds.Any = true;
    }
}

TRectF TContainer::Bounds(bool VisibleOnly) const
{
    TBounds b{kMaxSingle, kMaxSingle, -kMaxSingle, -kMaxSingle, false};
    CollectBounds(b, VisibleOnly);
    if (!b.Any)
        return {kMaxSingle, kMaxSingle, 0, 0};
    return {b.MinX, b.MinY, b.MaxX - b.MinX, b.MaxY - b.MinY};
}

bool TContainer::HasBounds(bool VisibleOnly) const
{
    TBounds b{kMaxSingle, kMaxSingle, -kMaxSingle, -kMaxSingle, false};
    CollectBounds(b, VisibleOnly);
    return b.Any;
}

TRectF TContainer::GetBoundsRect() const
{
    return Bounds(false);
}

// ---- drawing --------------------------------------------------------------------------------

void TContainer::Draw(QPainter& g, TLayer* slayer, bool _print, bool _preview, bool _contour) const
{
    for (const auto& child : fList) {
        if (auto* group = dynamic_cast<const TContainer*>(child.get()))
            group->Draw(g, slayer, _print, _preview, _contour);
        else if (auto* element = dynamic_cast<const TVisualElement*>(child.get()); element && (!slayer || element->Layer() == slayer))
            element->Draw(g, _print);
        if (!TDrawingLook::GoOn())
            return;
    }
}

void TContainer::Draw_JS(QString& sb, TLayer* slayer, bool _print) const
{
    for (const auto& child : fList) {
        if (auto* group = dynamic_cast<const TContainer*>(child.get()))
            group->Draw_JS(sb, slayer, _print);
        else if (auto* element = dynamic_cast<const TVisualElement*>(child.get()); element && (!slayer || element->Layer() == slayer))
            element->Draw_JS(sb, _print);
    }
}

// ---- cell values ----------------------------------------------------------------------------

void TContainer::clearAllFilledCells()
{
    for (auto& child : fList) {
        if (auto* group = dynamic_cast<TContainer*>(child.get()))
            group->clearAllFilledCells();
        else if (auto* set = dynamic_cast<TVisualSet*>(child.get()))
            set->CharSet().ClearFilledCells();
        else if (auto* digit = dynamic_cast<TVisualDigit*>(child.get()))
            digit->ClearFillingValue();
    }
}

void TContainer::WriteValuesToScanDataTable(TScanDataTable& ScanDataTable) const
{
    for (const auto& child : fList) {
        if (auto* group = dynamic_cast<const TContainer*>(child.get()))
            group->WriteValuesToScanDataTable(ScanDataTable);
        else if (auto* set = dynamic_cast<const TVisualSet*>(child.get()))
            ScanDataTable.WriteValue(set->Link(), set->CharSet().FilledCells());
        else if (auto* digit = dynamic_cast<const TVisualDigit*>(child.get()))
            ScanDataTable.WriteValue(digit->Link(), digit->FillingValue());
    }
}

// ---- clones ---------------------------------------------------------------------------------

TQuorimaComponent* TContainer::CloneInto(TContainer* Target) const
{
    auto* clone = Target->NewCopy<TContainer>(Target->GetPageComponent(), Target->Layer(),
                                               ectContainer, ctElements);
    CopyTo(clone);
    return clone;
}

std::unique_ptr<TContainer> TContainer::CloneRoot(TQuorima* Quorima) const
{
    auto clone = std::make_unique<TContainer>(Quorima, nullptr, nullptr, nullptr, ComponentType(), fContainerType);
    CopyTo(clone.get());
    return clone;
}

void TContainer::CopyTo(TContainer* Target) const
{
    if (!Target)
        return;
    CopyOwnParts(Target);
    Target->Reserve(Target->Count() + Count());
    for (const auto& child : fList)
        child->CloneInto(Target);
}

void TContainer::CopyOwnParts(TContainer* Target) const
{
    TQuorimaComponent::CopyTo(Target);
    Target->fContainerType = fContainerType;
    Target->fLocked = fLocked;
    Target->fSelected = fSelected;
    Target->fCanEdit = fCanEdit;
    Target->fLayer = fLayer;
}

void TContainer::Reserve(int Children)
{
    fList.reserve(size_t(Children));
    fNames.reserve(size_t(Children));
}

// ---- records --------------------------------------------------------------------------------

void TContainer::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    WriteContainerData(Writer, Version);
}

void TContainer::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion Version)
{
    ReadContainerData(ReadHeaderToo, Reader, Version);
}

void TContainer::WriteContainerData(TValueWriter& Writer, TFileVersion Version) const
{
    // What the reader would take for damage is never written: the save stops before any file.
    if (Count() > 0 && NestingDepth() >= kMaxNestingDepth)
        throw EQuorimaError::FromMessageRow(207);
    WriteHeader(Writer);
    Writer.WriteListBegin();
    Writer.WriteEnum(fContainerType);
    Writer.WriteBoolean(fLocked);
    Writer.WriteBoolean(fCanEdit);
    const TProject* project = Project();
    Writer.WriteString(project && fLayer ? project->LayersContainer()->GetIndexLinkOfComponent(fLayer) : QString());
    Writer.WriteInteger(Count());
    Writer.WriteListEnd();
    for (const auto& child : fList)
        child->WriteDataToStream(Writer, Version);
}

void TContainer::ReadContainerData(bool ReadHeaderToo, TValueReader& Reader, TFileVersion Version, TContainer* Copy)
{
    ReadHeader(ReadHeaderToo, Reader);
    Reader.ReadListBegin();
    // A root container keeps its kind and pages and groups hold elements: a record saying
    // otherwise would put components where the model never expects them.
    if (Reader.ReadByte() != fContainerType)
        throw EReadError::InvalidPropertyValue();
    fLocked = Reader.ReadBoolean();
    fCanEdit = Reader.ReadBoolean();
    const QString layerLink = Reader.ReadString();
    if (const TProject* project = Project()) {
        if (auto* layer = dynamic_cast<TLayer*>(project->LayersContainer()->GetComponentFromIndexLink(layerLink)))
            fLayer = layer;
    }
    const int count = Reader.ReadInteger();
    Reader.ReadListEnd();
    // The type group and the name group of a child record alone take ten bytes: a count beyond
    // what the bytes left can hold is damage. Room for the others is made at once.
    if (count < 0 || !Reader.HasAtLeast(qint64(count) * 10))
        throw EReadError::InvalidPropertyValue();
    if (count > 0 && NestingDepth() >= kMaxNestingDepth)
        throw RowError<EReadError>(kNestedTooDeeplyRow, {QString::number(kMaxNestingDepth)});
    Reserve(Count() + count);
    if (Copy) {
        CopyOwnParts(Copy);
        Copy->Reserve(Copy->Count() + count);
    }
    for (int i = 0; i < count; ++i) {
        const TQuorimaComponent* child = ReadChild(Reader, Version);
        if (Copy && child)
            child->CloneInto(Copy);
    }
}

int TContainer::NestingDepth() const
{
    const TProject* project = Project();
    int depth = project ? project->RecordDepth() : 0;
    for (const TContainer* c = Container(); c; c = c->Container())
        ++depth;
    return depth;
}

TQuorimaComponent* TContainer::ReadChild(TValueReader& Reader, TFileVersion Version)
{
    const TComponentTags tags = ReadTypeGroup(Reader);
    if (tags.ComponentType == ectProject && tags.StyleType == stNone && tags.VisualElementType == veElement) {
        ReadDiscardedProject(Reader, Version);
        return nullptr;
    }
    std::unique_ptr<TQuorimaComponent> made = MakeChildForTags(tags);
    // A style of a type no class has is a plain style; every other kind has its tags exactly.
    if (!made || (made->StyleType() != tags.StyleType && tags.ComponentType != ectStyle)
        || made->VisualElementType() != tags.VisualElementType)
        throw EReadError::InvalidPropertyValue();
    // The record brings the child's name: no default name is looked for, and the child joins the
    // list (and its name index) once the record is read. A new child counts as a change, whoever
    // makes it.
    TProject* project = Project();
    auto* page = dynamic_cast<TPage*>(made.get());
    if (!page || !project || project->PageContainer() != this) {
        made->ReadDataFromStream(false, Reader, Version);
        TQuorimaComponent* child = made.get();
        AppendChild(std::move(made));
        MarkChanged();
        return child;
    }
    // A page read into a project's pages root gets its undo manager with one snapshot.
    std::unique_ptr<TPage> snapshot;
    if (KeepsUndoSnapshots(*project))
        snapshot = page->ReadDataFromStreamWithCopy(Reader, Version);
    else
        page->ReadDataFromStream(false, Reader, Version);
    AppendChild(std::move(made));
    MarkChanged();
    AdoptReadPage(*project, *this, *page, std::move(snapshot));
    return page;
}

void TContainer::ReadDiscardedProject(TValueReader& Reader, TFileVersion Version) const
{
    // A project among the children is read whole, as a project of its own outside the model, and
    // let go: nothing of it joins this container or the open project. Its record resolves its
    // references in itself, and its containers count their depth on from here, so that projects
    // inside projects stop at the same nesting limit as groups do.
    TProject discarded(Quorima());
    discarded.SetRecordDepth(NestingDepth() + 1);
    std::optional<TQuorima::TReadingIntoScope> reading;
    if (Quorima())
        reading.emplace(*Quorima(), &discarded);
    discarded.ReadDataFromStream(false, Reader, Version);
}

TQuorimaComponent* TContainer::NewChildForTags(const TComponentTags& Tags)
{
    std::unique_ptr<TQuorimaComponent> made = MakeChildForTags(Tags);
    TQuorimaComponent* child = made.get();
    if (made)
        AddChild(std::move(made));
    return child;
}

std::unique_ptr<TQuorimaComponent> TContainer::MakeChildForTags(const TComponentTags& Tags)
{
    // Each kind lives only in its own root container; pages and groups hold groups and elements.
    const auto in = [this](TContainerType Type) { return fContainerType == Type; };
    switch (Tags.ComponentType) {
    case ectPage:
        return in(ctPages) ? MakeChild<TPage>(nullptr) : nullptr;
    case ectContainer:
        return in(ctElements) ? MakeChild<TContainer>(GetPageComponent(), Layer(), ectContainer, ctElements) : nullptr;
    case ectLayer:
        return in(ctLayers) ? MakeChild<TLayer>(nullptr, false) : nullptr;
    case ectTable:
        return in(ctTables) ? MakeChild<TTable>(nullptr) : nullptr;
    case ectScript:
        return in(ctScripts) ? MakeChild<TScript>(nullptr) : nullptr;
    case ectStyle:
        switch (Tags.StyleType) {
        case stColor: return in(ctColorStyles) ? MakeChild<TColorStyle>(nullptr) : nullptr;
        case stFont: return in(ctFontStyles) ? MakeChild<TFontStyle>(nullptr) : nullptr;
        case stString: return in(ctStringStyles) ? MakeChild<TStringStyle>(nullptr) : nullptr;
        case stImage: return in(ctImageStyles) ? MakeChild<TImageStyle>(nullptr) : nullptr;
        default:
            // A style of no known type (or of none) is the plain style, a name alone, in any
            // container of styles.
            return in(ctColorStyles) || in(ctFontStyles) || in(ctStringStyles) || in(ctImageStyles)
                ? MakeChild<TStyle>(nullptr, stNone)
                : nullptr;
        }
    case ectVisualElement:
        if (!in(ctElements))
            return nullptr;
        switch (Tags.VisualElementType) {
        case vePanel: return MakeChild<TVisualPanel>(GetPageComponent(), Layer());
        case veText: return MakeChild<TVisualText>(GetPageComponent(), Layer());
        case veSet: return MakeChild<TVisualSet>(GetPageComponent(), Layer());
        case veDigit: return MakeChild<TVisualDigit>(GetPageComponent(), Layer());
        case veImage: return MakeChild<TVisualImage>(GetPageComponent(), Layer());
        default: return nullptr;
        }
    default:
        return nullptr;
    }
}
