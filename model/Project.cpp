#include "model/Project.h"

#include "model/Actions.h"
#include "model/Container.h"
#include "model/DateTime.h"
#include "model/Errors.h"
#include "model/Layer.h"
#include "model/MiniHash.h"
#include "model/ModalWindows.h"
#include "model/Page.h"
#include "model/PageActionManager.h"
#include "model/Quorima.h"
#include "model/ScanDataTable.h"
#include "model/Script.h"
#include "model/ScriptBridge.h"
#include "model/Style.h"
#include "model/StructureTree.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "model/RecordFields.h"
#include "model/Visual2DCODE.h"

#include <QFileInfo>

TProject::TProject(TQuorima* Quorima)
    : TQuorimaComponent(Quorima, nullptr, nullptr, ectProject, stNone, veElement),
      fExamDateTime(NowDays()),
      fFillingColorStyle(std::make_unique<TColorStyle>(Quorima, nullptr, nullptr, 0xFF000000u)),
      fActions(std::make_unique<TActions>(Quorima, this)),
      fDefaultLayer(std::make_unique<TLayer>(Quorima, nullptr, nullptr, true)),
      fDefaultLineColorStyle(std::make_unique<TColorStyle>(Quorima, nullptr, nullptr, 0xFF000000u)),
      fDefaultBrushColorStyle(std::make_unique<TColorStyle>(Quorima, nullptr, nullptr, 0xFFFFFFFFu)),
      fDefaultFontStyle(std::make_unique<TFontStyle>(Quorima, nullptr, nullptr)),
      fDefaultStringStyle(std::make_unique<TStringStyle>(Quorima, nullptr, nullptr)),
      fDefaultImageStyle(std::make_unique<TImageStyle>(Quorima, nullptr, nullptr)),
      fResultScriptBridge(std::make_unique<TScriptBridge>(Quorima, this)),
      fScriptsContainer(NewRoot(ctScripts, "Scripts")),
      fPageContainer(NewRoot(ctPages, "Pages")),
      fTablesContainer(NewRoot(ctTables, "Tables")),
      fLayersContainer(NewRoot(ctLayers, "Layers")),
      fColorStylesContainer(NewRoot(ctColorStyles, "Color styles")),
      fFontStylesContainer(NewRoot(ctFontStyles, "Font styles")),
      fStringStylesContainer(NewRoot(ctStringStyles, "String styles")),
      fImageStylesContainer(NewRoot(ctImageStyles, "Image styles")),
      fScanDataTables(std::make_unique<TScanDataTables>(Quorima, this))
{
    fDefaultLayer->AssignName(QStringLiteral("DefaultLayer"));
}

TProject::~TProject() = default;

std::unique_ptr<TContainer> TProject::NewRoot(TContainerType Type, const char* Name)
{
    auto root = std::make_unique<TContainer>(Quorima(), nullptr, nullptr, nullptr, ectContainer, Type);
    root->AssignName(QString::fromLatin1(Name));
    return root;
}

TContainer* TProject::RootContainer(TContainerType Type) const
{
    switch (Type) {
    case ctScripts: return ScriptsContainer();
    case ctPages: return PageContainer();
    case ctTables: return TablesContainer();
    case ctLayers: return LayersContainer();
    case ctColorStyles: return ColorStylesContainer();
    case ctFontStyles: return FontStylesContainer();
    case ctStringStyles: return StringStylesContainer();
    case ctImageStyles: return ImageStylesContainer();
    case ctElements: break;
    }
    return nullptr;
}

TQuorimaComponent* TProject::GetComponentFromLink_Global(const QString& Link) const
{
    if (Link.isEmpty())
        return nullptr;
    if (!Link.startsWith(u'@'))
        return Link == u"project" ? const_cast<TProject*>(this) : nullptr;
    const qsizetype colon = Link.indexOf(u':');
    const QString rootName = colon < 0 ? Link : Link.left(colon);
    for (int type = ctPages; type <= ctImageStyles; ++type) {
        if (type == ctElements || RootLinkName(TContainerType(type)) != rootName)
            continue;
        TContainer* root = RootContainer(TContainerType(type));
        return colon < 0 ? root : root->GetComponentFromLink(Link.mid(colon + 1));
    }
    return nullptr;
}

std::vector<TPage*> TProject::Pages() const
{
    std::vector<TPage*> pages;
    for (const auto& child : fPageContainer->list())
        if (auto* page = dynamic_cast<TPage*>(child.get()))
            pages.push_back(page);
    return pages;
}

void TProject::SetGlobalExampleIdentifier(const QString& Value)
{
    fGlobalExampleIdentifier = Value;
    for (TPage* page : Pages())
        page->ExampleIdentifier()->Setidentifier(Value);
}

void TProject::SetExampleLock(bool Value)
{
    fExampleLock = Value;
    if (Value)
        fExampleLockIdentifier = TMiniHash::GetExample();
}

void TProject::Translate()
{
    static constexpr struct {
        TContainerType Type;
        int CaptionRow;
    } kCaptions[] = {{ctScripts, 48},     {ctPages, 46},      {ctTables, 47},        {ctLayers, 49},
                     {ctColorStyles, 58}, {ctFontStyles, 59}, {ctStringStyles, 60}, {ctImageStyles, 169}};
    for (const auto& caption : kCaptions)
        RootContainer(caption.Type)->SetName(CaptionText(caption.CaptionRow));
}

void TProject::AdaptPagesIDS()
{
    for (TPage* page : Pages())
        page->AdaptProjectPageIdentifier();
}

void TProject::LuaScan()
{
    TQuorima& quorima = *Quorima();
    if (!QFileInfo(quorima.ScanFolderLocation()).isDir()) {
        // The program has no options window: the scan is where the user names the folder.
        // Scans usually lie beside the project (the sample exam's do): the chooser starts there.
        const QString start = quorima.FullFileName().isEmpty() ? quorima.ScanFolderLocation()
                                                               : QFileInfo(quorima.FullFileName()).absolutePath();
        const QString folder = ModalWindows().ExecuteSelectFolder(CaptionText(451), start);
        if (!QFileInfo(folder).isDir())
            throw EQuorimaError::FromMessageRow(104);
        quorima.KeepScanFolderLocation(folder);
    }
    if (!ModalWindows().ShowScanWindow(quorima, ExamLabel())) {
        // The scripts must not read anything of a scan the user did not accept, nor of earlier
        // ones.
        fScanDataTables->Clear();
        ScanDocumentsStates.Clear();
    }
}

QString TProject::ExamLabel() const
{
    return FormatText(CaptionText(320), {fExamName, DateTimeToText(fExamDateTime)});
}

namespace {

template <typename F>
void ForEachTable(const TContainer* Tables, F Action)
{
    for (const auto& child : Tables->list())
        if (auto* table = dynamic_cast<TTable*>(child.get()))
            Action(*table);
}

} // namespace

void TProject::DestroyScriptsRefrencesFromActions(const TScript* Script)
{
    fActions->DestroyScriptsRefrences(Script);
}

void TProject::DestroyScriptsRefrencesFromTableEvents(const TScript* Script)
{
    ForEachTable(TablesContainer(), [&](TTable& table) { table.Events()->Forget(Script); });
}

void TProject::DestroyScriptsRefrencesFromTableFunctions(const TScript* Script)
{
    ForEachTable(TablesContainer(), [&](TTable& table) { table.DestroyScriptsRefrencesFromFunctions(Script); });
}

void TProject::DestroyImageStyleRefrencesFromTableFunctions(const TImageStyle* ImageStyle)
{
    ForEachTable(TablesContainer(), [&](TTable& table) { table.DestroyImageStyleRefrencesFromFunctions(ImageStyle); });
}

void TProject::DestroyImageStyleRefrencesFromActions(const TImageStyle* ImageStyle)
{
    fActions->DestroyImageStyleRefrences(ImageStyle);
}

std::unique_ptr<TProject> TProject::Clone(TQuorima* Quorima) const
{
    auto clone = std::make_unique<TProject>(Quorima);
    CopyTo(clone.get());
    return clone;
}

namespace {

// Hands the stored members of a project just read to another project: plain values are copied;
// the parts that are components (the styles, the default layer, the root containers) change
// hands whole, so that the references between them stay as reading made them; the actions and
// the result script reference stay bound to their own project and take the read ones' contents.
class TRecordTaker : public TFieldCopier {
public:
    template <class T>
    void Part(T& From, T& To)
    {
        if constexpr (std::is_base_of_v<TQuorimaComponent, typename T::element_type>)
            std::swap(From, To);
        else
            From->CopyTo(To.get());
    }
};

} // namespace

void TProject::CopyTo(TProject* Target) const
{
    if (!Target || !Target->Quorima())
        return;
    TQuorima& quorima = *Target->Quorima();
    const bool changed = quorima.Changed();
    // Through the project record, which stores every reference as an index link: each reference
    // of the copy resolves to the copy's own layer, style or script, never to one of this project,
    // which may go before the copy does. The record is read into a project of its own first, so
    // that the target changes only once the whole copy is there.
    TProject read(&quorima);
    {
        TValueWriter writer;
        WriteDataToStream(writer, TFileVersion::v2_0);
        TValueReader reader(writer.Data());
        const TQuorima::TReadingIntoScope reading(quorima, &read);
        read.ReadDataFromStream(true, reader, TFileVersion::v2_0);
    }
    TQuorimaComponent::CopyTo(Target);
    Target->TakeRecordOf(read);
    quorima.SetChanged(changed);
}

void TProject::TakeRecordOf(TProject& Source)
{
    // The tree shows components about to be freed.
    TStructureTree* tree = VST_Structure();
    if (tree)
        tree->Clear();
    // What pointed into the replaced pages goes with them; the sheet identifier stays.
    fActivePage = nullptr;
    ResultPages.clear();
    const QString identifier = fGlobalExampleIdentifier;
    TRecordTaker taker;
    TFields::Visit<TProject>(taker, Source, *this);
    fGlobalExampleIdentifier = identifier;
    // The undo managers of the pages read hold snapshots whose references are those just taken.
    std::swap(fActionManager, Source.fActionManager);
    if (tree)
        InitStructure(*tree);
}

template <class T>
void TProject::ReplaceDefault(std::unique_ptr<T>& Default, std::unique_ptr<T> Value, bool MarksChange)
{
    if (!Value)
        return;
    fReplacedDefaults.push_back(std::exchange(Default, std::move(Value)));
    if (MarksChange)
        MarkChanged();
}

void TProject::SetDefaultLayer(std::unique_ptr<TLayer> Value)
{
    ReplaceDefault(fDefaultLayer, std::move(Value), false);
}

void TProject::SetDefaultLineColorStyle(std::unique_ptr<TColorStyle> Value)
{
    ReplaceDefault(fDefaultLineColorStyle, std::move(Value), true);
}

void TProject::SetDefaultBrushColorStyle(std::unique_ptr<TColorStyle> Value)
{
    ReplaceDefault(fDefaultBrushColorStyle, std::move(Value), true);
}

void TProject::SetDefaultFontStyle(std::unique_ptr<TFontStyle> Value)
{
    ReplaceDefault(fDefaultFontStyle, std::move(Value), true);
}

void TProject::SetDefaultStringStyle(std::unique_ptr<TStringStyle> Value)
{
    ReplaceDefault(fDefaultStringStyle, std::move(Value), true);
}

void TProject::SetDefaultImageStyle(std::unique_ptr<TImageStyle> Value)
{
    ReplaceDefault(fDefaultImageStyle, std::move(Value), false);
}

template <class V, class... S>
void TProject::Fields(V& v, S&... s)
{
    v.List([&] {
        v(s.fExamName...);
        v.Date(s.fExamDateTime...);
        v(s.fReady..., s.fGlobalExampleIdentifier..., s.fFellingOfScan..., s.fScanRadiusPercent...);
        v.Since(TFileVersion::v2_0, [&] {
            v(s.fExistsDesignKey..., s.fDesignKey...);
            v(s.fExistsTotalResultTable..., s.fTotalResultTableName...);
        });
    });
    v.Part(s.fFillingColorStyle...);
    v.Part(s.fDefaultLayer...);
    v.Part(s.fDefaultLineColorStyle...);
    v.Part(s.fDefaultBrushColorStyle...);
    v.Part(s.fDefaultFontStyle...);
    v.Part(s.fDefaultStringStyle...);
    v.Part(s.fDefaultImageStyle...);
    // Styles and layers come before the pages and tables that refer to them, scripts before the
    // tables and buttons that name them.
    v.Part(s.fColorStylesContainer...);
    v.Part(s.fFontStylesContainer...);
    v.Part(s.fStringStylesContainer...);
    v.Part(s.fImageStylesContainer...);
    v.Part(s.fLayersContainer...);
    v.Part(s.fScriptsContainer...);
    v.Part(s.fPageContainer...);
    v.Part(s.fTablesContainer...);
    v.Part(s.fActions...);
    v.Part(s.fResultScriptBridge...);
    v.Enum(poLandscape, s.fResultPageOrientation...);
    v.Lines(s.fTranslateChars...);
}

void TProject::WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const
{
    WriteHeader(Writer);
    WriteFields(*this, Writer, Version);
}

void TProject::ReadDataFromStream(bool ReadHeaderToo, TValueReader& Reader, TFileVersion Version)
{
    ReadHeader(ReadHeaderToo, Reader);
    ReadFields(*this, Reader, Version);
}
