/*
 * Drives the eye-location form the way a user would. Clicks on its view place the selected
 * corner's circle centre in page pixels, and the corner buttons scroll the view to other parts of
 * the page. Ok is refused until all four corners have a position. The automatic-mode button ends
 * the modal run with its own result and records the choice in the settings.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "model/ModalWindows.h"
#include "shell/FormEyeLocation.h"
#include "shell/QuorimaRegistry.h"
#include "shell/ShellModalWindows.h"
#include "support/QtApplication.h"

#include <QTemporaryDir>
#include <QSettings>

namespace {

class EyeLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        Page = QImage(2000, 2800, QImage::Format_RGB32);
        Page.fill(Qt::white);
    }

    QImage Page;
    // Corner 1 (right top) is the only one not placed, so the form starts on it; its {0, 0} lets
    // the last test see that automatic mode left the array untouched.
    std::array<QPointF, 4> Points{{{70, 70}, {0, 0}, {1930, 2730}, {70, 2730}}};
    std::array<bool, 4> Placed{true, false, true, true};
};

} // namespace

TEST_F(EyeLocation, ClicksPlaceTheSelectedCornerInImagePixels)
{
    TFormEyeLocation form(Page, Points, Placed);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.Corner(), TFormEyeLocation::lpo_RIGHT_TOP); // the first corner without a position
    const QPoint origin = form.SourceOrigin();
    // The view starts at the page's right top corner: on the 2000-pixel-wide page with a 600-wide
    // view, the origin would be (1400, 0).
    EXPECT_EQ(origin, QPoint(Page.width() - form.View->width(), 0));
    QTest::mouseClick(form.View, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_TRUE(form.Placed()[1]);
    EXPECT_EQ(form.Points()[1], QPointF(origin.x() + 100, 50));

    QTest::mouseClick(form.ButtonLeftBottom, Qt::LeftButton);
    EXPECT_EQ(form.SourceOrigin(), QPoint(0, Page.height() - form.View->height()));
}

TEST_F(EyeLocation, OkNeedsAllFourCorners)
{
    TFormEyeLocation form(Page, Points, Placed);
    QString shown;
    form.ShowMessage = [&](const QString& Text) { shown = Text; };
    form.show();
    QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    EXPECT_EQ(shown, "You haven't shown the circle centers in all corners!");
    EXPECT_TRUE(form.isVisible());
    // Placing the one missing corner with a click is enough for Ok to close the form with the Ok
    // result.
    QTest::mouseClick(form.View, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), TModalWindows::mrOk);
}

TEST_F(EyeLocation, AutomaticModeIsRecordedInTheSettings)
{
    QTemporaryDir dir;
    // Points user-scope INI settings at the temporary folder, so the test stores nothing in real
    // settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    TQuorimaRegistry registry;
    TShellModalWindows windows(&registry);
    // ExecuteEyeLocation blocks in a modal loop; the zero-delay timer fires inside that loop, once
    // the form is the active modal widget, and presses its automatic-mode button.
    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TFormEyeLocation*>(QApplication::activeModalWidget()))
            QTest::mouseClick(form->ButtonAutoMode, Qt::LeftButton);
    });
    EXPECT_EQ(windows.ExecuteEyeLocation(Page, Points, Placed), TModalWindows::mrAutoMode);
    EXPECT_TRUE(registry.AutoMode());
    EXPECT_EQ(Points[1], QPointF(0, 0));
}
