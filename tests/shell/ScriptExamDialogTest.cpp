#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "scripting/LuaScriptHost.h"
#include "shell/FormEditExamNameAndDateTime.h"
#include "shell/ShellModalWindows.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"
#include "support/WhenShown.h"

namespace {

// A script that opens the exam dialog through the shell's windows.
class ScriptExamDialog : public TModelFixture {
protected:
    ScriptExamDialog()
    {
        EnsureQtApplication();
        SetModalWindows(&Windows);
        Engine.SetConsole(&Console);
        Quorima.SetScriptHost(&Engine);
        Project->Setexamname("Final");
    }
    ~ScriptExamDialog() override { SetModalWindows(nullptr); }

    TShellModalWindows Windows;
    TLuaScriptHost Engine{Quorima};
    QStringList Console;
};

} // namespace

TEST_F(ScriptExamDialog, TheScriptLearnsWhetherTheUserConfirmed)
{
    WhenShown<TFormEditExamNameAndDateTime>([](TFormEditExamNameAndDateTime& form) {
        EXPECT_EQ(form.EditExamName->text(), "Final");
        form.EditExamName->setText(" Spring ");
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    });
    ASSERT_TRUE(Quorima.LuaExecute("", "print(project.editExamNameAndDateTime())"));
    EXPECT_EQ(Console, QStringList{"true"});
    EXPECT_EQ(Project->examname(), "Spring");

    WhenShown<TFormEditExamNameAndDateTime>([](TFormEditExamNameAndDateTime& form) {
        form.EditExamName->setText("Autumn");
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
    });
    ASSERT_TRUE(Quorima.LuaExecute("", "print(project.editExamNameAndDateTime())"));
    EXPECT_EQ(Console, QStringList{"false"});
    EXPECT_EQ(Project->examname(), "Spring");
}
