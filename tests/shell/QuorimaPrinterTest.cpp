#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "reading/ScanningDriver.h"
#include "shell/QuorimaPrinter.h"
#include "support/AnswerSheet.h"
#include "support/FakeDialogs.h"
#include "support/ModelFixture.h"
#include "support/PictureDevice.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"

#include <QTemporaryDir>

namespace {

// Counts the steps and stops after a number of them.
class TCountingProgress : public TProgressWindow {
public:
    double Count = 0;
    int Steps = 0;
    int StopAfter = 1 << 30;
    bool Finished = false;
    void initProgress(const QString&, const QString&, const QString&, double count) override { Count = count; }
    void startProgress() override {}
    bool nextProgress(double) override { return ++Steps < StopAfter; }
    void finishProgress() override { Finished = true; }
};

class TProgressDialogs : public TFakeDialogs {
public:
    TCountingProgress* Progress = nullptr;
    std::unique_ptr<TProgressWindow> NewProgressWindow() override
    {
        auto progress = std::make_unique<TCountingProgress>();
        Progress = progress.get();
        return progress;
    }
};

class Printing : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        Project->AssignName("Exam");
        Page = TAnswerSheet::Build(*Project).Page;
    }

    // The sheet key each printed sheet scans to.
    std::vector<QString> ScannedKeys(const std::vector<QImage>& Sheets)
    {
        std::vector<QString> keys;
        for (size_t i = 0; i < Sheets.size(); ++i) {
            const QString file = Dir.filePath(QStringLiteral("sheet%1.png").arg(i));
            SaveImage(Sheets[i], file);
            keys.push_back(ScanFile(Quorima, file, prCW0, false, false, false).identifier);
        }
        return keys;
    }

    QTemporaryDir Dir;
    TProgressDialogs Dialogs;
    TPage* Page = nullptr;
    TPictureDevice Device;
};

} // namespace

TEST_F(Printing, EveryCopyHasItsOwnSheetIdentifier)
{
    const QString before = Page->ExampleIdentifier()->identifier();
    Device.Copies = 3;
    TQuorimaPrinter::PrintPage(Quorima, *Page, Device);
    ASSERT_EQ(Device.Sheets.size(), 3u);
    EXPECT_EQ(Device.Title, Page->Name());
    const std::vector<QString> keys = ScannedKeys(Device.Sheets);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_NE(keys[1], keys[2]);
    EXPECT_NE(keys[0], keys[2]);
    EXPECT_EQ(Page->ExampleIdentifier()->identifier(), before);
    ASSERT_NE(Dialogs.Progress, nullptr);
    EXPECT_EQ(Dialogs.Progress->Count, 3);
    EXPECT_TRUE(Dialogs.Progress->Finished);
}

TEST_F(Printing, ALockedIdentifierIsOnEveryCopy)
{
    Project->SetExampleLock(true);
    Device.Copies = 2;
    TQuorimaPrinter::PrintPage(Quorima, *Page, Device);
    const QString locked = "Exam|" + TMiniHash::HashArrayToHex(TMiniHash::GetHashArray(Project->ExampleLockIdentifier()));
    EXPECT_EQ(ScannedKeys(Device.Sheets), (std::vector<QString>{locked, locked}));
}

TEST_F(Printing, CancelOrAbortStopsThePrint)
{
    Device.Confirm = false;
    TQuorimaPrinter::PrintPage(Quorima, *Page, Device);
    EXPECT_TRUE(Device.Sheets.empty());

    Device.Confirm = true;
    Device.Copies = 5;
    Quorima.NeedFormProgress();
    Dialogs.Progress->StopAfter = 1;
    TQuorimaPrinter::PrintPage(Quorima, *Page, Device);
    EXPECT_EQ(Device.Sheets.size(), 1u);
    EXPECT_TRUE(Dialogs.Progress->Finished);
}

// A script run inside a step (the progress window lets messages run) may free the window with
// finishProgress: the print stops there and never reaches the freed window again.
TEST_F(Printing, AWindowFreedWhileAStepRunsEndsThePrint)
{
    QStringList log;
    class TFreedInStep : public TProgressWindow {
    public:
        TFreedInStep(QStringList& Log, TQuorima& Quorima) : fLog(Log), fQuorima(Quorima) {}
        ~TFreedInStep() override { fLog.append("freed"); }
        void initProgress(const QString&, const QString&, const QString&, double) override { fLog.append("init"); }
        void startProgress() override { fLog.append("start"); }
        bool nextProgress(double) override
        {
            fLog.append("next");
            fQuorima.FreeFormProgress(); // this window is gone when the step returns
            return false;
        }
        void finishProgress() override { fLog.append("finish"); }

    private:
        QStringList& fLog;
        TQuorima& fQuorima;
    };
    class TFreeingDialogs : public TFakeDialogs {
    public:
        TFreeingDialogs(QStringList& Log, TQuorima& Quorima) : fLog(Log), fQuorima(Quorima) {}
        std::unique_ptr<TProgressWindow> NewProgressWindow() override
        {
            return std::make_unique<TFreedInStep>(fLog, fQuorima);
        }

    private:
        QStringList& fLog;
        TQuorima& fQuorima;
    } dialogs(log, Quorima);
    Device.Copies = 3;
    TQuorimaPrinter::PrintPage(Quorima, *Page, Device);
    EXPECT_EQ(Device.Sheets.size(), 1u);
    TQuorimaPrinter::PrintPages(Quorima, *Project->PageContainer(), true, true, Device);
    EXPECT_EQ(log, (QStringList{"init", "start", "next", "freed", "init", "start", "next", "freed"}));
    EXPECT_EQ(Quorima.FormProgress(), nullptr);
}

TEST_F(Printing, PagesShareOneIdentifierPerCopy)
{
    TPage* second = TAnswerSheet::Build(*Project).Page;
    Project->PageContainer()->NewChild<TPage>(nullptr)->SetPageKind(pkOutput);
    Project->SetGlobalExampleIdentifier("before");
    Device.Copies = 2;
    TQuorimaPrinter::PrintPages(Quorima, *Project->PageContainer(), true, false, Device);
    ASSERT_EQ(Device.Sheets.size(), 4u);
    EXPECT_FALSE(Device.Portrait);
    EXPECT_EQ(Device.Title, "Quorima");
    EXPECT_EQ(Dialogs.Progress->Count, 6);
    const std::vector<QString> keys = ScannedKeys(Device.Sheets);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[2], keys[3]);
    EXPECT_NE(keys[0], keys[2]);
    EXPECT_EQ(Project->GlobalExampleIdentifier(), "before");
    EXPECT_EQ(second->ExampleIdentifier()->identifier(), "before");
}

TEST(PrinterPaper, DeviceSettingsInTenthsOfAMillimetre)
{
    const TDevicePaper current{100, 200};
    const auto equal = [](TDevicePaper a, TDevicePaper b) { return a.Width == b.Width && a.Length == b.Length; };
    EXPECT_TRUE(equal(TQuorimaPrinter::DevicePaper(210, 297, 1, current), {2100, 2970}));
    EXPECT_TRUE(equal(TQuorimaPrinter::DevicePaper(210, 297, 2, current), {2970, 2100}));
    EXPECT_TRUE(equal(TQuorimaPrinter::DevicePaper(210, 297, 3, current), current));
    EXPECT_TRUE(equal(TQuorimaPrinter::DevicePaper(0.25f, 0.75f, 1, current), {2, 8})); // halves to even
}
