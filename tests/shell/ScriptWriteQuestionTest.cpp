#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "model/Container.h"
#include "model/Errors.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "shell/MessageDialog.h"
#include "support/LanguageScope.h"
#include "support/ShellScriptFixture.h"
#include "support/WhenShown.h"
#include "support/WritePlaces.h"

namespace {

constexpr int kAllow = 674;
constexpr int kRefuse = 675;
constexpr int kWriteRefused = 466;

QString MessageOf(const TMessageDialog& Dialog)
{
    QStringList texts;
    for (const QLabel* label : Dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts.join(u'\n');
}

// A script's question whether it may write outside the project, as the shell shows it, and the
// runs that open it from the window's thread and from a database's.
class ScriptWriteQuestion : public TShellScriptFixture {
protected:
    ScriptWriteQuestion() { AddTable(); }

    void AddTable()
    {
        auto* table = Project->TablesContainer()->NewChild<TTable>(nullptr);
        table->SetName(QStringLiteral("T"));
        TField* field = table->AddField();
        field->SetName(QStringLiteral("A"));
        field->Data().append(QString::fromUtf8("Gülşən"));
    }

    QString Failure(const QString& Code)
    {
        try {
            Quorima.LuaExecute(QString(), Code);
        } catch (const EQuorimaError& error) {
            return error.Message();
        }
        return {};
    }

    TWritePlaces Places{Quorima};
};

} // namespace

// In every language: the place and the question shown, Allow and Refuse captioned, Refuse the
// default and in focus, so that only a click on Allow allows.
TEST_F(ScriptWriteQuestion, OnlyAllowAllowsAndRefuseIsTheDefault)
{
    const QString place = Places.Home + QString::fromUtf8("/.bashrc Gülşən Жёлтый İıŞğ");
    const struct {
        const char* Name;
        std::function<void(TMessageDialog&)> Answer;
        bool Allowed;
    } answers[] = {
        {"Allow clicked", [](TMessageDialog& Dialog) { QTest::mouseClick(Dialog.PushButtons().at(0), Qt::LeftButton); }, true},
        {"Refuse clicked", [](TMessageDialog& Dialog) { QTest::mouseClick(Dialog.PushButtons().at(1), Qt::LeftButton); }, false},
        {"Enter", [](TMessageDialog& Dialog) { QTest::keyClick(&Dialog, Qt::Key_Return); }, false},
        {"Space", [](TMessageDialog& Dialog) { QTest::keyClick(Dialog.focusWidget(), Qt::Key_Space); }, false},
        {"Escape", [](TMessageDialog& Dialog) { QTest::keyClick(&Dialog, Qt::Key_Escape); }, false},
    };
    for (int language = lgEnglish; language < LanguageCount; ++language) {
        const TLanguageScope scope(language);
        const QString question = FormatText(MessageText(460), {place}) + "\n\n" + MessageText(465);
        for (const auto& answer : answers) {
            SCOPED_TRACE(answer.Name);
            bool checked = false;
            WhenShown<TMessageDialog>([&](TMessageDialog& Dialog) {
                checked = true;
                EXPECT_TRUE(MessageOf(Dialog).contains(place)) << MessageOf(Dialog).toStdString();
                ASSERT_EQ(Dialog.PushButtons().size(), 2u);
                EXPECT_EQ(Dialog.PushButtons()[0]->text(), CaptionText(kAllow));
                EXPECT_EQ(Dialog.PushButtons()[1]->text(), CaptionText(kRefuse));
                EXPECT_TRUE(Dialog.PushButtons()[1]->isDefault());
                EXPECT_FALSE(Dialog.PushButtons()[0]->isDefault());
                EXPECT_EQ(Dialog.focusWidget(), Dialog.PushButtons()[1]);
                answer.Answer(Dialog);
            });
            EXPECT_EQ(Windows.AllowScriptWrite(place, question), answer.Allowed);
            EXPECT_TRUE(checked);
        }
    }
}

// A run asks through the window: from the window's thread (a table saved) and from a database's
// thread (a database attached), which waits for the answer while the window is open.
TEST_F(ScriptWriteQuestion, RunsWriteOnlyWhatTheUserAllowed)
{
    const QString table = Places.Home + QString::fromUtf8("/cədvəl Таблица.txt");
    const QString database = Places.Home + QString::fromUtf8("/baza Öğrenci.sqlite");
    const struct {
        QString Script;
        QString File;
    } writes[] = {
        {QStringLiteral("project.saveTableAsTextFile('@Tables:T', '%1')").arg(table), table},
        {QStringLiteral("project.db_connect('Provider Name=SQLite;Database=:memory:')\n"
                        "project.db_query_execute(\"ATTACH DATABASE '%1' AS x\")\n"
                        "project.db_query_execute('CREATE TABLE x.t(a)')")
             .arg(database),
         database},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.File.toStdString());
        for (const bool allow : {false, true}) {
            int asked = 0;
            WhenOpened<TMessageDialog>([&](TMessageDialog& Dialog) {
                ++asked;
                EXPECT_TRUE(MessageOf(Dialog).contains(write.File));
                QTest::mouseClick(Dialog.PushButtons().at(allow ? 0 : 1), Qt::LeftButton);
            });
            const QString failure = Failure(write.Script);
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(failure, allow ? QString() : FormatText(MessageText(kWriteRefused), {write.File}));
            EXPECT_EQ(QFileInfo::exists(write.File), allow);
        }
    }
}
