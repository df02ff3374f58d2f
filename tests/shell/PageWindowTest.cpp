/*
 * Tests the frame that paints a page and the page window built on it. The PageFrame fixture makes
 * an A4 page in the fixture's project and shows a 400 x 300 frame. Painted runs the frame's
 * paperPaint on a canvas filled with kUntouched, so Untouched tells whether anything was drawn,
 * and real drawing is compared with what the project draws itself at the paper's size. The
 * PageWindow fixture gives the window an A6 page and swaps its print callback for one that records
 * pages. The export test keeps a TSaveDialogAnswer alive while it clicks, and the window's saves
 * receive its file name.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "model/ModalWindows.h"
#include "model/Page.h"
#include "shell/FormPageShow.h"
#include "shell/FramePage.h"
#include "shell/ShellModalWindows.h"
#include "shell/TranslateForm.h"
#include "support/FakeDialogs.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"
#include "tools/sample/SheetBuilding.h"
#include "support/WhenShown.h"

namespace {

// Fill colour of every canvas. Untouched compares the whole image against it, so a single painted
// pixel makes it false.
const QColor kUntouched(0xFF, 0x00, 0xFF);

class PageFrame : public TModelFixture {
protected:
    // The Qt application must exist before any widget is made. The frame is shown at 400 x 300 so
    // its paper has a real size when the tests read it.
    void SetUp() override
    {
        EnsureQtApplication();
        Page = NewA4Page(*Project);
        Frame = std::make_unique<TFramePage>();
        Frame->resize(400, 300);
        Frame->show();
    }

    // What the frame paints, on a canvas of the paint box's size holding a colour of its own.
    QImage Painted()
    {
        QImage image = Canvas();
        QPainter painter(&image);
        // paperPaint is called directly on the test's own painter, so the result does not wait on
        // a repaint from the event loop.
        Frame->paperPaint(painter);
        return image;
    }

    QImage Canvas() const
    {
        // The paper's size, which matches the w and h the first test passes to the project's own
        // drawing, so the images are comparable pixel for pixel.
        QImage image(Frame->paper->size(), QImage::Format_ARGB32);
        image.fill(kUntouched);
        return image;
    }

    static bool Untouched(const QImage& Image)
    {
        // Builds an image of the same size and format filled only with kUntouched and compares
        // whole images, so any differing pixel makes the result false.
        QImage expected(Image.size(), Image.format());
        expected.fill(kUntouched);
        return Image == expected;
    }

    // Raw pointer to a page of the fixture's project; the second test replaces that project while
    // the frame still names this page.
    TPage* Page = nullptr;
    std::unique_ptr<TFramePage> Frame;
};

} // namespace

TEST_F(PageFrame, DrawsThePageFittedOrAtItsOwnView)
{
    // The paper sits 3 pixels inside the frame on each side: a 394 x 294 rectangle at (3, 3) in
    // the 400 x 300 frame.
    EXPECT_EQ(Frame->paper->geometry(), Frame->rect().adjusted(3, 3, -3, -3));
    Frame->SetPage(Page);
    // w and h are read once here, and both reference drawings use them, so the frame and the
    // project draw at the same size.
    const int w = Frame->paper->width(), h = Frame->paper->height();

    QImage fitted = Canvas();
    {
        QPainter painter(&fitted);
        Project->DrawFitPage(Page, painter, w, h);
    }
    // fFit selects drawing fitted to the paper; the expected image is what DrawFitPage draws on an
    // identical canvas.
    Frame->fFit = true;
    EXPECT_EQ(Painted(), fitted);
    // The paint box paints the same.
    EXPECT_EQ(Frame->paper->grab().toImage().convertToFormat(QImage::Format_RGB32),
              fitted.convertToFormat(QImage::Format_RGB32));

    // With fFit off the frame draws the page at its own view with the selection layer and the
    // three flags set. The last check proves the two modes differ, so drawing one mode for both
    // would fail.
    QImage own = Canvas();
    {
        QPainter painter(&own);
        Project->DrawPage(Page, painter, Quorima.SelectionLayer(), w, h, true, true, true);
    }
    Frame->fFit = false;
    EXPECT_EQ(Painted(), own);
    EXPECT_NE(own, fitted);
}

TEST_F(PageFrame, PaintsNothingWithoutAPageOfTheOpenProject)
{
    // With no page set, neither mode touches the canvas.
    for (const bool fit : {false, true}) {
        Frame->fFit = fit;
        EXPECT_TRUE(Untouched(Painted()));
    }
    // Another project opened while the frame still names a page of the old one.
    Frame->SetPage(Page);
    // The frame still holds Page from the old project; once the project is replaced it must paint
    // nothing rather than draw that page.
    Quorima.SetProject(std::make_unique<TProject>(&Quorima));
    EXPECT_TRUE(Untouched(Painted()));
    // A real repaint of the paper in this state also runs; the test only needs it to complete.
    Frame->paper->repaint();
}

namespace {

// The save dialog answers with one file name and remembers the masks it offered.
class TSaveDialogAnswer : public TFakeDialogs {
public:
    explicit TSaveDialogAnswer(QString File) : fFile(std::move(File)) {}
    // Records each mask offered and answers the same file name every time, ignoring the type name
    // and completion. The export test reads the last mask after each click and counts them at the
    // end.
    QString ExecuteSaveDialog(const QString&, const QString& Mask, const TFileNameCompletion&) override
    {
        Masks << Mask;
        return fFile;
    }
    // One entry per save dialog asked, in order.
    QStringList Masks;

private:
    QString fFile;
};

class PageWindow : public TModelFixture {
protected:
    // The page is added under the page container and AdaptPagesIDS runs before the window gets it.
    // PrintPage is replaced so that printing only records the page in Printed.
    void SetUp() override
    {
        EnsureQtApplication();
        Page = Project->PageContainer()->NewChild<TPage>(nullptr);
        Page->SetPageType(ptA6);
        Project->AdaptPagesIDS();
        Form = std::make_unique<TFormPageShow>();
        Form->FramePage->SetPage(Page);
        Form->PrintPage = [this](TPage& Page) { Printed << &Page; };
    }

    TPage* Page = nullptr;
    std::unique_ptr<TFormPageShow> Form;
    // Pages handed to PrintPage, in order; the print test expects it empty or holding Page once.
    QList<TPage*> Printed;
};

} // namespace

TEST_F(PageWindow, ExportButtonsWriteTheirFormatsAndLeaveTheWindowOpen)
{
    QTemporaryDir dir;
    // Every save answers the path "page" without extension; each button adds its own, so seven
    // distinct files appear in the folder.
    TSaveDialogAnswer saveAs(dir.filePath("page"));
    Form->show();
    const std::pair<QPushButton*, const char*> buttons[] = {
        {Form->Button_ZWF, ".zwf"}, {Form->Button_BMP, ".bmp"}, {Form->Button_JPG, ".jpg"}, {Form->Button_JPEG, ".jpeg"},
        {Form->Button_PNG, ".png"}, {Form->Button_TIF, ".tif"}, {Form->Button_TIFF, ".tiff"}};
    // Each click must write "page" plus the extension and must have offered the mask "*" plus the
    // same extension.
    for (const auto& [button, extension] : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("page") + extension))) << extension;
        EXPECT_EQ(saveAs.Masks.last(), QStringLiteral("*") + extension);
    }
    // Exporting leaves the window open with no result set.
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->result(), 0);
    EXPECT_TRUE(saveAs.Asked.empty()); // no failure shown

    // Tags outside the seven, and a window without a page, export nothing.
    Form->Button_ZWFClick(7);
    Form->FramePage->SetPage(nullptr);
    QTest::mouseClick(Form->Button_PNG, Qt::LeftButton);
    EXPECT_EQ(saveAs.Masks.size(), 7);
}

TEST_F(PageWindow, PrintsOnlyAShownPage)
{
    // Printing needs the frame visible; hidden, the click prints nothing.
    Form->FramePage->hide();
    QTest::mouseClick(Form->ButtonPrint, Qt::LeftButton);
    EXPECT_TRUE(Printed.isEmpty());

    Form->FramePage->show();
    QTest::mouseClick(Form->ButtonPrint, Qt::LeftButton);
    EXPECT_EQ(Printed, QList<TPage*>{Page});

    // With no page a click prints nothing: Printed still holds the one entry from before.
    Form->FramePage->SetPage(nullptr);
    QTest::mouseClick(Form->ButtonPrint, Qt::LeftButton);
    EXPECT_EQ(Printed.size(), 1);
}

TEST_F(PageWindow, OnlyOkConfirms)
{
    // Each answer runs inside WhenShown while ShowPageWindow is modal; only the Ok click makes it
    // return true, while Cancel and closing the window both return false.
    TShellModalWindows windows;
    const std::pair<std::function<void(TFormPageShow&)>, bool> answers[] = {
        {[](TFormPageShow& form) { QTest::mouseClick(form.ButtonOk, Qt::LeftButton); }, true},
        {[](TFormPageShow& form) { QTest::mouseClick(form.ButtonCancel, Qt::LeftButton); }, false},
        {[](TFormPageShow& form) { form.close(); }, false},
    };
    for (const auto& [answer, confirmed] : answers) {
        QString title, ok;
        bool frameShown = false;
        TPage* shown = nullptr;
        // The callback records what the shown window holds before answering, so the checks after
        // ShowPageWindow see the title, the Ok caption, the page and the frame's visibility as
        // they were while shown.
        WhenShown<TFormPageShow>([&, answer = answer](TFormPageShow& form) {
            title = form.windowTitle();
            ok = form.ButtonOk->text();
            shown = form.FramePage->Page();
            frameShown = form.FramePage->isVisible();
            answer(form);
        });
        EXPECT_EQ(windows.ShowPageWindow(*Page, "Results of Ann"), confirmed);
        EXPECT_EQ(title, "Results of Ann");
        EXPECT_EQ(ok, "Ok");
        EXPECT_EQ(shown, Page);
        EXPECT_TRUE(frameShown);
    }
}
