#pragma once

#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "model/Clipboard.h"
#include "model/OrderedDictionary.h"
#include "model/Quorima.h"
#include "model/QuorimaComponent.h"
#include "model/StringColumn.h"

class QPainter;
class TActions;
class TColorStyle;
class TFontStyle;
class TImageStyle;
class TLayer;
class TPage;
class TPageActionManager;
class TScanDataTables;
class TScript;
class TScriptBridge;
class TStringStyle;
class TStructureTree;
class TStyle;

// The root of one open document: the eight root containers under which every page, table,
// script, layer and style lives, the default styles and layer, and the project's settings.
class TProject : public TQuorimaComponent {
public:
    explicit TProject(TQuorima* Quorima);
    ~TProject() override;

    // The root containers, in the order the project creates them.
    TContainer* ScriptsContainer() const { return fScriptsContainer.get(); }
    TContainer* PageContainer() const { return fPageContainer.get(); }
    TContainer* TablesContainer() const { return fTablesContainer.get(); }
    TContainer* LayersContainer() const { return fLayersContainer.get(); }
    TContainer* ColorStylesContainer() const { return fColorStylesContainer.get(); }
    TContainer* FontStylesContainer() const { return fFontStylesContainer.get(); }
    TContainer* StringStylesContainer() const { return fStringStylesContainer.get(); }
    TContainer* ImageStylesContainer() const { return fImageStylesContainer.get(); }
    // The root container of a kind.
    TContainer* RootContainer(TContainerType Type) const;

    TLayer* DefaultLayer() const { return fDefaultLayer.get(); }
    TColorStyle* FillingColorStyle() const { return fFillingColorStyle.get(); }
    TColorStyle* DefaultLineColorStyle() const { return fDefaultLineColorStyle.get(); }
    TColorStyle* DefaultBrushColorStyle() const { return fDefaultBrushColorStyle.get(); }
    TFontStyle* DefaultFontStyle() const { return fDefaultFontStyle.get(); }
    TStringStyle* DefaultStringStyle() const { return fDefaultStringStyle.get(); }
    TImageStyle* DefaultImageStyle() const { return fDefaultImageStyle.get(); }
    TActions* Actions() const { return fActions.get(); }
    TScriptBridge* ResultScriptBridge() const { return fResultScriptBridge.get(); }
    // Each takes a new default of its kind, in no container. The one it replaces stays with the
    // project until the project goes: the elements, references and copies made meanwhile still
    // point at it. A nil value changes nothing, as the project always has its defaults. The
    // colour, font and string styles mark the project changed; the layer and the image style
    // mark nothing.
    void SetDefaultLayer(std::unique_ptr<TLayer> Value);
    void SetDefaultLineColorStyle(std::unique_ptr<TColorStyle> Value);
    void SetDefaultBrushColorStyle(std::unique_ptr<TColorStyle> Value);
    void SetDefaultFontStyle(std::unique_ptr<TFontStyle> Value);
    void SetDefaultStringStyle(std::unique_ptr<TStringStyle> Value);
    void SetDefaultImageStyle(std::unique_ptr<TImageStyle> Value);

    const QString& examname() const { return fExamName; }
    void Setexamname(const QString& Value) { fExamName = Value; }
    double ExamDateTime() const { return fExamDateTime; }
    void SetExamDateTime(double Value) { fExamDateTime = Value; }
    bool Ready() const { return fReady; }
    void SetReady(bool Value) { SetAndMarkChanged(fReady, Value); }
    float FeelingOfScan() const { return fFellingOfScan; }
    void SetFeelingOfScan(float Value) { fFellingOfScan = Value; }
    float ScanRadiusPercent() const { return fScanRadiusPercent; }
    void SetScanRadiusPercent(float Value) { fScanRadiusPercent = Value; }
    TPrinterOrientation ResultPageOrientation() const { return fResultPageOrientation; }
    void SetResultPageOrientation(TPrinterOrientation Value) { fResultPageOrientation = Value; }
    const TStringColumn& TranslateChars() const { return fTranslateChars; }
    void SetTranslateChars(const TStringColumn& Value) { fTranslateChars = Value; }
    bool ExistsDesignKey() const { return fExistsDesignKey; }
    void SetExistsDesignKey(bool Value) { fExistsDesignKey = Value; }
    const QString& DesignKey() const { return fDesignKey; }
    void SetDesignKey(const QString& Value) { fDesignKey = Value; }
    bool ExistsTotalResultTable() const { return fExistsTotalResultTable; }
    void SetExistsTotalResultTable(bool Value) { fExistsTotalResultTable = Value; }
    const QString& TotalResultTableName() const { return fTotalResultTableName; }
    void SetTotalResultTableName(const QString& Value) { fTotalResultTableName = Value; }
    const QString& GlobalExampleIdentifier() const { return fGlobalExampleIdentifier; }
    // Stores it and gives it to the sheet code of every page.
    void SetGlobalExampleIdentifier(const QString& Value);
    bool ExampleLock() const { return fExampleLock; }
    // Switching the lock on makes a new lock identifier; switching it off keeps the last one.
    void SetExampleLock(bool Value);
    // Script runs start unlocked: the member alone, without a new identifier.
    void ReleaseExampleLock() { fExampleLock = false; }
    // Gives a script run its lock back after a run started inside it ended.
    void RestoreExampleLock(bool Lock, const QString& Identifier)
    {
        fExampleLock = Lock;
        fExampleLockIdentifier = Identifier;
    }
    const QString& ExampleLockIdentifier() const { return fExampleLockIdentifier; }
    const QString& ResultId() const { return fResultId; }
    void SetResultId(const QString& Value) { fResultId = Value; }

    // The designer's state: the page it works on and the drags in progress (display pixels).
    TPage* ActivePage() const { return fActivePage; }
    void SetActivePage(TPage* Value) { fActivePage = Value; }
    bool StartActiveCursorSelectionRect() const { return fStartActiveCursorSelectionRect; }
    void SetStartActiveCursorSelectionRect(bool Value) { fStartActiveCursorSelectionRect = Value; }
    const TRectF& ActiveCursorSelectionRect() const { return fActiveCursorSelectionRect; }
    void SetActiveCursorSelectionRect(const TRectF& Value) { fActiveCursorSelectionRect = Value; }
    bool StartActiveMoveOrEditVector() const { return fStartActiveMoveOrEditVector; }
    void SetStartActiveMoveOrEditVector(bool Value) { fStartActiveMoveOrEditVector = Value; }
    const TPoint& ActiveMoveOrEditVector() const { return fActiveMoveOrEditVector; }
    void SetActiveMoveOrEditVector(const TPoint& Value) { fActiveMoveOrEditVector = Value; }

    // The result tables of the current scan, keyed by sheet, for the scripts to read.
    TScanDataTables* ScanDataTables() const { return fScanDataTables.get(); }
    // What became of every file the scan window listed, by full path. The states describe this
    // project's tables, so another project starts without any.
    TOrderedDictionary<TDocumentNodeBridge> ScanDocumentsStates;
    // The pages the result script asked to print for the current record (not owned).
    std::vector<TPage*> ResultPages;

    // Renames the root containers into the current interface language.
    void Translate();
    // Gives every page code the text "project name|page name".
    void AdaptPagesIDS();
    // The scan window of the script function "scan". When the scan folder does not exist the user
    // is asked for one, which is kept in the settings; without one the scan fails with message
    // row 104. A scan that is not accepted leaves no results behind.
    void LuaScan();
    // "Exam name: %s; Exam date: %s" of the exam, as the scan window shows it.
    QString ExamLabel() const;

    // ---- page rendering (PageRendering.cpp) -------------------------------------------------
    // Draws Page into the Width x Height pixel area at the top-left corner of Canvas, through an
    // off-screen bitmap copied in one block so that the target never shows a half-drawn page:
    // the page set up for the area (fitted whole with _print), and except on paper the grid, the
    // selection frames, the rubber band and the move preview of the designer. slayer, when
    // given, limits the elements to that layer. A nil page, a page without size or an area
    // without pixels draws nothing.
    void DrawPage(TPage* Page, QPainter& Canvas, TLayer* slayer, int Width, int Height, bool _print,
                  bool _preview, bool _contour) const;
    // Draws Page as printed paper (fitted whole, as preview, without contour) straight onto
    // Canvas, a printer's painter or an exported picture's, into the Width x Height area at its
    // top-left corner (within the canvas's own clip, when it has one): no
    // off-screen bitmap, so a sheet costs what its elements cost at the printer's resolution and
    // a vector printer (PDF) receives the shapes themselves. Canvas's state is kept.
    void DrawPageOnPrinter(TPage* Page, QPainter& Canvas, int Width, int Height) const;
    // Draws Page's elements fitted into the Width x Height area, as a preview.
    void DrawFitPage(TPage* Page, QPainter& Canvas, int Width, int Height) const;
    // The grid of the application's steps over the page's visible rectangle, on g set up for the
    // page; lines closer than 8 display pixels are spread to 8.
    void DrawGrid(TPage* Page, QPainter& g) const;
    // The page as an SVG document, fitted to Width x Height (empty for a nil page).
    QString DrawPage_SVG(TPage* Page, int Width, int Height, bool _print) const;

    // The one resolver of links ("project", "@Pages", "@Pages:Page1:Set1" ...).
    TQuorimaComponent* GetComponentFromLink_Global(const QString& Link) const;

    // Removal of the references to a script or image style that is being deleted; none marks
    // the project changed.
    void DestroyScriptsRefrencesFromActions(const TScript* Script);
    void DestroyScriptsRefrencesFromTableEvents(const TScript* Script);
    void DestroyScriptsRefrencesFromTableFunctions(const TScript* Script);
    void DestroyImageStyleRefrencesFromTableFunctions(const TImageStyle* ImageStyle);
    void DestroyImageStyleRefrencesFromActions(const TImageStyle* ImageStyle);

    // ---- page undo (PageActionManager.cpp) --------------------------------------------------
    // One undo manager per page of the pages root, under the page's name. Reading a project and
    // pasting a page register one for every page they create, renaming a page registers a new one
    // under the new name (the old one goes); a page made in code has none until then.
    const TOrderedDictionary<std::unique_ptr<TPageActionManager>>& ActionManager() const { return fActionManager; }
    // The manager registered under the name; nil when none is.
    TPageActionManager* PageActionManager(const QString& PageName) const;
    // A new manager holding one snapshot of Page, under Page's name (it replaces one registered there):
    // Snapshot when given (a copy of Page made elsewhere, in no container), else a copy made here.
    void RegisterPageActionManager(const TPage* Page, std::unique_ptr<TPage> Snapshot = nullptr);
    void RemovePageActionManager(const QString& PageName);
    // A deleted layer or style: every undo snapshot lets go of it. The live pages are the deleting
    // code's to clean, with TContainer's operations of the same names.
    void DestroyLayerRefrences(const TLayer* Layer, bool IncludeSelf);
    void DestroyStyleRefrences(const TStyle* Style);

    // ---- the structure tree (StructureTree.cpp) ---------------------------------------------
    // The tree bound to the project, not owned; nil when none is (or it was destroyed). Every
    // operation on it below does nothing without one.
    TStructureTree* VST_Structure() const;
    void SetVST_Structure(TStructureTree* Value);
    // Adds the project's node to Tree with the root containers' subtrees under it (pages, layers,
    // tables, scripts, colour, font, string, image styles), then expands the nodes of expanded
    // components.
    void InitStructure(TStructureTree& Tree);
    void InitExpanded();
    void ExpandAll();
    QModelIndex GetNodeForData(const TQuorimaComponent* Data) const;
    void AdaptTree();
    // The page takes the tree's selection (TStructureTree::AdaptPage), then the view repaints.
    void AdaptPage();
    void VST_UnSelectAll();

    // ---- the clipboard (Clipboard.cpp) ------------------------------------------------------
    // Puts the selection of the format's kind on the clipboard: the selected groups and elements
    // of the active page, with (X, Y) as their anchor; the selected pages; or the components of
    // the nodes selected under the kind's root container in the structure tree (none without a
    // tree).
    void CopyToClipboard(TCF_QUORIMA_CLIPBOARD_FORMAT Format, float X, float Y);
    // Deselects the active page, then creates copies of the clipboard's items of the format's
    // kind: groups and elements in Container (a page or a group), moved by (X, Y) less the anchor;
    // everything else in its own root container. A copy whose name is taken keeps the default name
    // it was created with. Pasted pages, groups and elements are selected, pasted pages get their
    // undo managers. Nothing happens when the clipboard holds no data of the format; damaged data
    // raises a read error, and the items pasted before it stay.
    void PasteFromClipboard(TContainer* Container, TCF_QUORIMA_CLIPBOARD_FORMAT Format, float X, float Y);
    // The payloads themselves.
    void CopyFormatToStream(TCF_QUORIMA_CLIPBOARD_FORMAT Format, TValueWriter& Stream, float X, float Y) const;
    void PasteFormatFromStream(TCF_QUORIMA_CLIPBOARD_FORMAT Format, TContainer* Container, TValueReader& Stream,
                               float X, float Y);

    // ---- script completion lists (ScriptProposals.cpp) -------------------------------------
    // Each empties both lists and fills them in parallel: what a script editor inserts, and the
    // entry it shows in its completion list's markup. The functions of the script package, the
    // property paths of getValue and setValue, and the links of the project and of every
    // component below its root containers (depth first).
    void LuaProposalBuildProjectCommands(QStringList& InsertList, QStringList& ItemList) const;
    void LuaProposalBuildProperties(QStringList& InsertList, QStringList& ItemList) const;
    void LuaProposalBuildTreeLinks(QStringList& InsertList, QStringList& ItemList) const;

    // A whole copy whose references all lie in the copy; the sheet identifiers, the example lock
    // and the scan results stay with this project. CopyTo replaces the target's default layer and
    // styles, root containers, actions and filling colour by copies of this project's, and takes
    // its settings; the target keeps its own sheet identifiers, lock and scan results, and lets go
    // of its active page, result pages and undo managers, which belonged to what it replaced. A
    // failed copy leaves the target as it was.
    std::unique_ptr<TProject> Clone(TQuorima* Quorima) const;
    void CopyTo(TProject* Target) const;

    // How many containers lie above this project's record: 0 but for a project stored among a
    // container's children, whose own containers count their nesting on from there.
    int RecordDepth() const { return fRecordDepth; }
    void SetRecordDepth(int Value) { fRecordDepth = Value; }

    void WriteDataToStream(TValueWriter& Writer, TFileVersion Version) const override;
    void ReadDataFromStream(bool ReadHeader, TValueReader& Reader, TFileVersion Version) override;

private:
    std::unique_ptr<TContainer> NewRoot(TContainerType Type, const char* Name);
    // The pages of the pages root.
    std::vector<TPage*> Pages() const;
    // The project's record after its header, in order (model/RecordFields.h). A copy of the
    // project goes through the record, so that its references resolve to its own components.
    friend struct TFields;
    template <class V, class... S>
    static void Fields(V& v, S&... s);

    // Replaces a default by Value and keeps the replaced one, marking the change when asked; nil
    // changes nothing.
    template <class T>
    void ReplaceDefault(std::unique_ptr<T>& Default, std::unique_ptr<T> Value, bool MarksChange);
    // Takes the stored parts of Source, a project just read, in place of its own.
    void TakeRecordOf(TProject& Source);

    TPage* fActivePage = nullptr;
    bool fStartActiveCursorSelectionRect = false;
    TRectF fActiveCursorSelectionRect;
    bool fStartActiveMoveOrEditVector = false;
    TPoint fActiveMoveOrEditVector;
    QString fResultId;
    bool fExampleLock = false;
    QString fExampleLockIdentifier;
    QString fExamName;
    double fExamDateTime;
    bool fReady = false;
    QString fGlobalExampleIdentifier;
    float fFellingOfScan = 80.0f;
    float fScanRadiusPercent = 80.0f;
    TPrinterOrientation fResultPageOrientation = poPortrait;
    std::unique_ptr<TColorStyle> fFillingColorStyle;
    std::unique_ptr<TActions> fActions;
    std::unique_ptr<TLayer> fDefaultLayer;
    std::unique_ptr<TColorStyle> fDefaultLineColorStyle;
    std::unique_ptr<TColorStyle> fDefaultBrushColorStyle;
    std::unique_ptr<TFontStyle> fDefaultFontStyle;
    std::unique_ptr<TStringStyle> fDefaultStringStyle;
    std::unique_ptr<TImageStyle> fDefaultImageStyle;
    std::unique_ptr<TScriptBridge> fResultScriptBridge;
    std::unique_ptr<TContainer> fScriptsContainer;
    std::unique_ptr<TContainer> fPageContainer;
    std::unique_ptr<TContainer> fTablesContainer;
    std::unique_ptr<TContainer> fLayersContainer;
    std::unique_ptr<TContainer> fColorStylesContainer;
    std::unique_ptr<TContainer> fFontStylesContainer;
    std::unique_ptr<TContainer> fStringStylesContainer;
    std::unique_ptr<TContainer> fImageStylesContainer;
    TStringColumn fTranslateChars;
    bool fExistsDesignKey = false;
    QString fDesignKey;
    bool fExistsTotalResultTable = false;
    QString fTotalResultTableName;
    std::unique_ptr<TScanDataTables> fScanDataTables;
    QPointer<TStructureTree> fVST_Structure;
    TOrderedDictionary<std::unique_ptr<TPageActionManager>> fActionManager;
    std::vector<std::unique_ptr<TQuorimaComponent>> fReplacedDefaults;
    int fRecordDepth = 0;
};
