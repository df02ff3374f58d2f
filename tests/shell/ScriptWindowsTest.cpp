#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "shell/FormPageShow.h"
#include "shell/FormUpLoadWebExam.h"
#include "shell/FramePage.h"
#include "shell/MessageDialog.h"
#include "support/ShellScriptFixture.h"
#include "support/WhenShown.h"

namespace {

// Scripts that open the program's own windows, from the Lua call to the window and back.
class ScriptWindows : public TShellScriptFixture {
protected:
    ScriptWindows()
    {
        Page = Project->PageContainer()->NewChild<TPage>(nullptr);
        Page->SetName("Sheet");
    }

    TPage* Page;
};

TEST_F(ScriptWindows, ShowPageInItsModalWindowAnswersTheUsersChoice)
{
    for (const bool confirm : {true, false}) {
        Console.clear();
        WhenShown<TFormPageShow>([&](TFormPageShow& window) {
            EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Vərəq"));
            EXPECT_EQ(window.FramePage->Page(), Page);
            QTest::mouseClick(confirm ? window.ButtonOk : window.ButtonCancel, Qt::LeftButton);
        });
        ASSERT_TRUE(Quorima.LuaExecute({}, QString::fromUtf8("print(project.showPage('@Pages:Sheet', 'Modal', 'Vərəq'))")));
        EXPECT_EQ(Console, QStringList{confirm ? "true" : "false"});
    }
}

// Without a transport the upload fails: the error box is shown from the window's timer (the
// failure never crosses the event loop), the window stays until the user closes it, and the
// script learns that nothing was uploaded.
TEST_F(ScriptWindows, AnUploadWithoutTransportReportsItsFailureAndLeavesTheWindowToTheUser)
{
    QStringList seen;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<TMessageDialog*>(modal)) {
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    seen.append(label->text());
            box->PushButtons().front()->click();
        } else if (auto* window = qobject_cast<TFormUpLoadWebExam*>(modal); window && !seen.isEmpty()) {
            seen.append(window->isVisible() ? "window open" : "window closed");
            window->close();
        }
    });
    driver.start();
    ASSERT_TRUE(Quorima.LuaExecute({}, "project.addBufferExam('Final', '2024-03-05', 'en')"
                                       " print(project.uploadBufferExam())"));
    driver.stop();
    EXPECT_EQ(seen, (QStringList{"Unable to upload for unknown reason!", "window open"}));
    EXPECT_EQ(Console, QStringList{"false"});
}

} // namespace
