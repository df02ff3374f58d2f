#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointF>
#include <memory>

#include "scripting/DatabaseView.h"

class QAction;
class QLabel;
class QStackedWidget;
class QToolButton;
class TFormEnter;
class TFrameDataSet;
class TFrameGrid;
class TFramePage;
class TLuaScriptHost;
class TPage;
class TQuorima;
class TQuorimaRegistry;
class TScriptHost;
class TTable;

// The program's working window: it owns the application object, opens one project at a time (the
// open dialog, a dropped file, or the command line handed over by the start window), shows the
// project's overall results table, switches a table between the editing grid and the database
// view, exports and prints, and opens a table's functions, whose buttons run the project's
// scripts. Scripts show pages and tables in it too.
class TFormMain : public QMainWindow, public TDatabaseView {
    Q_OBJECT

public:
    // Enter: the start window (nil when the main window stands alone, as in tests).
    TFormMain(TFormEnter* Enter, TQuorimaRegistry& Registry);
    ~TFormMain() override;

    TQuorima* Quorima() const { return fQuorima.get(); }

    // Opens a project file, or compressed project bytes held in memory (with no file path); a
    // relative path is taken from the current folder and kept absolute. A
    // project that cannot be opened (missing, damaged, of another version) is reported, and the
    // open project stays with its view and the captions. Opening runs none of the project's code.
    void FileOpen(const QString& FileName);
    void FileOpen(const QByteArray& Stream);

    // When the start window's command-line project is open in another copy, asks that copy to
    // come to the front and ends this run: true then, and this window is not to be shown.
    bool HandOverToOtherCopy();

    // Format("Zentavio { %s }", Path): the caption of both windows of a copy.
    static QString MakeCaption(const QString& Path);
    void UpdateCaption();
    void ShowTotalResultTable();

    void ButtonTableClick();
    void ButtonDatabaseClick();
    void SetShowTableInterface(bool _show);
    void SetShowPageInterface(bool _show);

    // The script display of a table or a page; false while the viewer card is not shown.
    bool ShowNormalTable(TTable& Table, const QString& Title);
    bool ShowNormalPage(TPage& Page, const QString& Title, bool Fit);
    TPage* ShownPage() const;

    // The database view as the table functions of scripts see it.
    bool IsSelected(const TTable& Table) override;
    bool RefreshTable(const TTable& Table) override;

    void ActionOpenExecute();
    // A drop of files on the window.
    void DropFiles(const QStringList& Paths);
    void ButtonCloseClick();
    void ButtonFindClick();
    void ButtonPrintClick();
    void ButtonEditDatabaseModeClick();
    void ButtonFunctionsClick();
    void Button_HTMLClick(int Tag);
    void Button_ZWFClick(int Tag);
    // The data-set view is rebuilt when it is showing (after identifiers were deleted elsewhere).
    void RebuildShownDataSet();

    QAction* ActionOpen;
    QAction* ActionExit;
    QStackedWidget* CardPanel;
    // The empty window's hint how to open a project.
    QLabel* LabelOpenHint;
    QWidget* CardQuorimar;
    QWidget* PanelLeft;
    QWidget* PanelRight;
    QWidget* PanelClose;
    QLabel* PanelCloseCaption;
    TFrameGrid* FrameGridQuorimar;
    TFramePage* FramePageQuorimar;
    TFrameDataSet* FrameDataSetQuorimar;
    QToolButton* ButtonFunctions;
    QList<QToolButton*> TableExportButtons;
    QList<QToolButton*> PageExportButtons;
    QToolButton* ButtonDatabase;
    QToolButton* ButtonEditDatabaseMode;
    QToolButton* ButtonFind;
    QToolButton* ButtonPrint;
    QToolButton* ButtonClear;
    QToolButton* ButtonDelete;
    QToolButton* ButtonTable;
    QToolButton* ButtonClose;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Where the window stands when it is not maximised: two thirds of the screen (at least
    // 800 x 600 where the screen has the room), centred.
    void SetNormalGeometry();
    void BuildButtonBar();
    void BuildStructure();
    void CloseStructure();
    void FileOpen(const QString& FileName, const QByteArray* Stream);
    bool HasActivePage() const;
    bool ViewerShown() const;
    void HideFrames();
    // Grid mode on Table, with Title on the button bar.
    void ShowGridOf(TTable& Table, const QString& Title);
    void SetButtonsVisible(std::initializer_list<QToolButton*> Buttons, bool Visible);
    bool KeyPreview(QObject* Watched, QEvent* Event);

    TFormEnter* fEnter;
    TQuorimaRegistry& fRegistry;
    std::unique_ptr<TQuorima> fQuorima;
    std::unique_ptr<TLuaScriptHost> fScriptHost;
    std::unique_ptr<TScriptHost> fRefreshingHost;
    // The copy ended because another copy has the project open: its settings are not written.
    bool fLeftForOtherCopy = false;
    // Where the window stands when it is not maximised (see changeEvent).
    QRect fNormalGeometry;
    // A wheel event goes up the widgets under the mouse; it turns the page once.
    struct TSeenWheel {
        const QEvent* Event = nullptr;
        quint64 Time = 0;
        QPointF Position;
        bool operator==(const TSeenWheel&) const = default;
    } fLastWheel;
};

// The main window of the run, nil while there is none.
TFormMain* MainForm();
