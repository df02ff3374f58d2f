#include "shell/QuorimaPrinter.h"

#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/ProgressWindow.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Script.h"
#include "model/ScriptBridge.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "model/Visual2DCODE.h"

#include <QApplication>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

namespace {

class TPrinterDevice : public TPrintDevice {
public:
    bool Setup(int& Copies) override
    {
        QPrinter& printer = CurrentPrinter();
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        Copies = std::max(1, printer.copyCount());
        printer.setCopyCount(1); // the copies are printed one by one, each with its own identifier
        return true;
    }
    void SetCopies(int Copies) override { CurrentPrinter().setCopyCount(Copies); }
    void SetPortrait(bool Portrait) override
    {
        CurrentPrinter().setPageOrientation(Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    }
    bool Begin(const QString& Title) override
    {
        CurrentPrinter().setDocName(Title);
        return fPainter.begin(&CurrentPrinter());
    }
    QPainter& Painter() override { return fPainter; }
    QSize SheetSize() const override { return CurrentPrinter().pageLayout().paintRectPixels(CurrentPrinter().resolution()).size(); }
    void NewSheet() override { CurrentPrinter().newPage(); }
    void End() override
    {
        if (fPainter.isActive())
            fPainter.end();
    }

private:
    QPainter fPainter;
};

// The application object's progress window as it is at each call: every step lets window
// messages run, and a script that runs then (the result script, or one the user starts) may free
// the window or make another one. Without a window (headless use) printing runs to the end.
class TCurrentProgress : public TProgressWindow {
public:
    explicit TCurrentProgress(TQuorima& Quorima) : fQuorima(Quorima) {}
    void initProgress(const QString& _title, const QString& _info, const QString& _abort_text, double _count) override
    {
        if (TProgressWindow* window = fQuorima.NeedFormProgress())
            window->initProgress(_title, _info, _abort_text, _count);
    }
    void startProgress() override
    {
        if (TProgressWindow* window = fQuorima.FormProgress())
            window->startProgress();
    }
    bool nextProgress(double step) override
    {
        TProgressWindow* window = fQuorima.FormProgress();
        return !window || window->nextProgress(step);
    }
    void finishProgress() override
    {
        if (TProgressWindow* window = fQuorima.FormProgress())
            window->finishProgress();
    }

private:
    TQuorima& fQuorima;
};

// The application object's progress window set up for a print job of Steps steps.
void InitPrintingProgress(TCurrentProgress& Progress, int InfoRow, double Steps)
{
    Progress.initProgress(CaptionText(340), CaptionText(InfoRow), CaptionText(248), Steps);
}

// Ends the job and the progress however printing ends, and runs Restore.
class TPrintJobScope {
public:
    TPrintJobScope(TPrintDevice& Device, TProgressWindow& Progress, std::function<void()> Restore)
        : fDevice(Device), fProgress(Progress), fRestore(std::move(Restore))
    {
    }
    ~TPrintJobScope()
    {
        fRestore();
        fDevice.End();
        fProgress.finishProgress();
    }
    TPrintJobScope(const TPrintJobScope&) = delete;
    TPrintJobScope& operator=(const TPrintJobScope&) = delete;

private:
    TPrintDevice& fDevice;
    TProgressWindow& fProgress;
    std::function<void()> fRestore;
};

void DrawSheet(TQuorima& Quorima, TPage& Page, TPrintDevice& Device)
{
    const QSize size = Device.SheetSize();
    Quorima.Project()->DrawPage(&Page, Device.Painter(), nullptr, size.width(), size.height(), true, true, false);
}

} // namespace

QPrinter& CurrentPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

std::unique_ptr<TPrintDevice> NewPrinterDevice()
{
    return std::make_unique<TPrinterDevice>();
}

void TQuorimaPrinter::PrintPage(TQuorima& Quorima, TPage& Page, TPrintDevice& Device)
{
    int copies = 1;
    TProject* project = Quorima.Project();
    if (!project || !Device.Setup(copies))
        return;
    TCurrentProgress progress(Quorima);
    InitPrintingProgress(progress, 342, copies);
    TVisual2DCODE& code = *Page.ExampleIdentifier();
    const QString saved = code.identifier();
    TPrintJobScope job(Device, progress, [&] { code.Setidentifier(saved); });
    if (!Device.Begin(Page.Name()))
        return;
    progress.startProgress();
    for (int i = 1; i <= copies; ++i) {
        code.Setidentifier(project->ExampleLock() ? project->ExampleLockIdentifier() : TMiniHash::GetExample());
        DrawSheet(Quorima, Page, Device);
        if (!progress.nextProgress(1))
            break;
        if (i < copies)
            Device.NewSheet();
    }
}

void TQuorimaPrinter::PrintPages(TQuorima& Quorima, TContainer& Pages, bool InputOutput, bool PortraitLandscape,
                                 TPrintDevice& Device)
{
    int copies = 1;
    TProject* project = Quorima.Project();
    if (!project || !Device.Setup(copies))
        return;
    const QString saved = project->GlobalExampleIdentifier();
    Device.SetPortrait(PortraitLandscape);
    TCurrentProgress progress(Quorima);
    InitPrintingProgress(progress, 342, double(Pages.Count()) * copies);
    TPrintJobScope job(Device, progress, [&] { project->SetGlobalExampleIdentifier(saved); });
    if (!Device.Begin(QStringLiteral("Quorima")))
        return;
    progress.startProgress();
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        project->SetGlobalExampleIdentifier(TMiniHash::GetExample());
        for (int i = 0; i < Pages.Count(); ++i) {
            if (auto* page = dynamic_cast<TPage*>(Pages.GetItem(i)); page && (page->PageKind() == pkInput) == InputOutput) {
                if (!first)
                    Device.NewSheet();
                DrawSheet(Quorima, *page, Device);
                first = false;
            }
            if (!progress.nextProgress(1))
                return;
        }
    }
}

void TQuorimaPrinter::PrintResults(TQuorima& Quorima, const TTable& Table, const QStringList& Identifiers,
                                   TPrintDevice& Device)
{
    TProject* project = Quorima.Project();
    const TScript* script = project ? project->ResultScriptBridge()->Script() : nullptr;
    int copies = 1;
    if (!script || !Device.Setup(copies))
        return;
    Device.SetPortrait(project->ResultPageOrientation() == poPortrait);
    Device.SetCopies(copies);
    TCurrentProgress progress(Quorima);
    InitPrintingProgress(progress, 341, double(Identifiers.size()));
    TPrintJobScope job(Device, progress, [] {});
    if (!Device.Begin(QStringLiteral("Quorima")))
        return;
    progress.startProgress();
    bool first = true;
    for (const QString& identifier : Identifiers) {
        project->SetResultId(identifier);
        project->ResultPages.clear();
        try {
            Quorima.LuaExecute(Table.Link(), script->Context()->Text());
        } catch (const std::exception&) {
            // a failing result script leaves this record without pages; the others still print
        }
        const std::vector<TPage*> pages = project->ResultPages;
        for (TPage* page : pages) {
            if (!page)
                continue;
            if (!first)
                Device.NewSheet();
            DrawSheet(Quorima, *page, Device);
            first = false;
        }
        if (!progress.nextProgress(1))
            break;
    }
}

void TQuorimaPrinter::PrintPage(TQuorima& Quorima, TPage& Page)
{
    const std::unique_ptr<TPrintDevice> device = NewPrinterDevice();
    PrintPage(Quorima, Page, *device);
}

void TQuorimaPrinter::PrintPages(TQuorima& Quorima, TContainer& Pages, bool InputOutput, bool PortraitLandscape)
{
    const std::unique_ptr<TPrintDevice> device = NewPrinterDevice();
    PrintPages(Quorima, Pages, InputOutput, PortraitLandscape, *device);
}

TDevicePaper TQuorimaPrinter::DevicePaper(float Width, float Height, int16_t Orientation, TDevicePaper Current)
{
    const auto tenths = [](float Millimetres) { return int(std::nearbyint(double(Millimetres) * 10)); };
    switch (Orientation) {
    case 1: return {tenths(Width), tenths(Height)};
    case 2: return {tenths(Height), tenths(Width)};
    default: return Current;
    }
}

void TQuorimaPrinter::SetPrinterPageTypeAndSize(float Width, float Height, int16_t Orientation)
{
    QPrinter& printer = CurrentPrinter();
    const QSizeF current = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    const TDevicePaper paper = DevicePaper(Width, Height, Orientation,
                                           {int(std::nearbyint(current.width() * 10)), int(std::nearbyint(current.height() * 10))});
    printer.setPageSize(QPageSize(QSizeF(paper.Width / 10.0, paper.Length / 10.0), QPageSize::Millimeter));
    if (Orientation == 1 || Orientation == 2)
        printer.setPageOrientation(Orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
}
