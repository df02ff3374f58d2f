// Clipboard data from any program: whatever bytes a format holds, pasting them into a full project
// either works or raises a read error, and the project copies and saves again afterwards.

#include "fuzz/FuzzTarget.h"

#include "support/QtApplication.h"

#include "model/Clipboard.h"
#include "model/Container.h"
#include "model/Errors.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/StructureTree.h"
#include "model/ValueStream.h"
#include "support/SampleProject.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

constexpr int kFormatCount = 9;

// The sample project with its first page active and selected, and a structure tree with every node
// selected, so that every format has something to copy.
struct TScene {
    TQuorima Quorima;
    TStructureTree Tree;

    TScene()
    {
        Quorima.SetProject(std::make_unique<TProject>(&Quorima));
        FillSampleProject(Quorima);
        TProject* project = Quorima.Project();
        auto* page = static_cast<TPage*>(project->PageContainer()->GetItem(0));
        project->SetActivePage(page);
        page->SetSelected(true);
        project->SetVST_Structure(&Tree);
        project->InitStructure(Tree);
        SelectBelow({});
    }
    void SelectBelow(const QModelIndex& Parent)
    {
        for (int row = 0; row < Tree.rowCount(Parent); ++row) {
            const QModelIndex node = Tree.index(row, 0, Parent);
            Tree.SelectionModel()->select(node, QItemSelectionModel::Select);
            SelectBelow(node);
        }
    }
    TProject& Project() { return *Quorima.Project(); }
};

TCF_QUORIMA_CLIPBOARD_FORMAT FormatOf(uint8_t Byte)
{
    return TCF_QUORIMA_CLIPBOARD_FORMAT(Byte % kFormatCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    EnsureQtApplication(); // the clipboard needs the GUI application
    // The first byte picks the format the rest is offered in.
    const TCF_QUORIMA_CLIPBOARD_FORMAT format = FormatOf(Data[0]);
    auto* data = new QMimeData;
    data->setData(ClipboardFormatName(format), QByteArray(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1)));
    QGuiApplication::clipboard()->setMimeData(data);

    TScene scene;
    try {
        scene.Project().PasteFromClipboard(scene.Project().ActivePage(), format, 5, 5);
    } catch (const EQuorimaError&) {
    }
    for (int f = 0; f < kFormatCount; ++f) {
        TValueWriter writer;
        scene.Project().CopyFormatToStream(FormatOf(uint8_t(f)), writer, 0, 0);
    }
    scene.Quorima.SaveToStreamZip(2, 0);
    return 0;
}

std::vector<QByteArray> FuzzSeeds()
{
    TScene scene;
    std::vector<QByteArray> seeds;
    for (int f = 0; f < kFormatCount; ++f) {
        TValueWriter writer;
        scene.Project().CopyFormatToStream(FormatOf(uint8_t(f)), writer, 10, 10);
        seeds.push_back(QByteArray(1, char(f)) + writer.Data());
    }
    return seeds;
}
