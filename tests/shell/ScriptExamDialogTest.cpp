/*
 * Runs the Lua call project.editExamNameAndDateTime() against the exam dialog. The script prints
 * true after OK, and the edited name is saved; it prints false after Cancel, and the name stays
 * unchanged.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "shell/FormEditExamNameAndDateTime.h"
#include "support/ShellScriptFixture.h"
#include "support/WhenShown.h"

namespace {

// A script that opens the exam dialog through the shell's windows.
class ScriptExamDialog : public TShellScriptFixture {
protected:
    // The starting name the dialog's field must show.
    ScriptExamDialog() { Project->Setexamname("Final"); }
};

} // namespace

TEST_F(ScriptExamDialog, TheScriptLearnsWhetherTheUserConfirmed)
{
    WhenShown<TFormEditExamNameAndDateTime>([](TFormEditExamNameAndDateTime& form) {
        EXPECT_EQ(form.EditExamName->text(), "Final");
        // Surrounding spaces; the expected "Spring" shows the name is trimmed on OK.
        form.EditExamName->setText(" Spring ");
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    });
    ASSERT_TRUE(Quorima.LuaExecute("", "print(project.editExamNameAndDateTime())"));
    EXPECT_EQ(Console, QStringList{"true"});
    EXPECT_EQ(Project->examname(), "Spring");

    WhenShown<TFormEditExamNameAndDateTime>([](TFormEditExamNameAndDateTime& form) {
        // Typed and then cancelled, so "Autumn" must not reach the project.
        form.EditExamName->setText("Autumn");
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
    });
    ASSERT_TRUE(Quorima.LuaExecute("", "print(project.editExamNameAndDateTime())"));
    EXPECT_EQ(Console, QStringList{"false"});
    EXPECT_EQ(Project->examname(), "Spring");
}
