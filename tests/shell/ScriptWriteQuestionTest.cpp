#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <unistd.h>

#include "model/Container.h"
#include "model/Page.h"
#include "model/Errors.h"
#include "model/Table.h"
#include "model/TextTables.h"
#include "shell/MessageDialog.h"
#include "support/FileContent.h"
#include "support/HotJournal.h"
#include "support/AnswerSheet.h"
#include "support/LanguageScope.h"
#include "support/ShellScriptFixture.h"
#include "support/WhenShown.h"
#include "support/WritePlaces.h"

namespace {

constexpr int kAllow = 674;
constexpr int kRefuse = 675;
constexpr int kWriteRefused = 466;

// The texts the dialog shows, as its labels and its message box lay them out: a label that
// would read its text as markup counts with nothing.
QString MessageOf(const TMessageDialog& Dialog)
{
    QStringList texts;
    for (const QLabel* label : Dialog.findChildren<QLabel*>())
        if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
            texts << label->text();
    for (const QPlainTextEdit* box : Dialog.findChildren<QPlainTextEdit*>())
        texts << box->toPlainText();
    return texts.join(u'\n');
}

// Text as the inside of a Lua string in single quotes.
QString LuaQuoted(QString Text)
{
    return Text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")).replace(u'\n', QStringLiteral("\\n"));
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
        const QString question = FormatText(MessageText(460), {place});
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
            EXPECT_EQ(Windows.AllowScriptWrite(place, question, MessageText(465)), answer.Allowed);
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

// The name in the question is the name written, whole, as plain text: markup in it is shown as
// typed, not drawn; marks of writing direction and other characters that show nothing are shown
// as escapes; a name far longer than a line breaks and stays whole. The warning is shown, on its
// own, however long the name.
TEST_F(ScriptWriteQuestion, TheQuestionShowsTheWholeNameAsItIsAndTheWarning)
{
    Places.Made(QStringLiteral("ev Дом İı/.config/autostart"));
    const QString markup = QString::fromUtf8("/.config/autostart/results.csv\"<br><br>This place lies in the project's "
                                             "folder.<span style=\"font-size:1px;color:#efefef\">.desktop");
    const struct {
        const char* Name;
        QString File; // below the home
        QString Shown;
    } cases[] = {
        {"markup", markup, markup},
        {"right-to-left override", QString::fromUtf8("/results\u202Etxt.desktop"), QStringLiteral("/results\\u{202E}txt.desktop")},
        {"marks and a line break", QString::fromUtf8("/a\u200Fb\u2066c\u200Bd\ne\\f"),
         QStringLiteral("/a\\u{200F}b\\u{2066}c\\u{200B}d\\u{000A}e\\u{005C}f")},
        {"longer than a line", "/" + QString(300, u'x') + QString::fromUtf8("Ə"), "/" + QString(300, u'x') + QString::fromUtf8("Ə")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        const QString file = Places.Home + item.File;
        bool shown = false;
        WhenOpened<TMessageDialog>([&](TMessageDialog& Dialog) {
            shown = true;
            const QString text = MessageOf(Dialog);
            EXPECT_TRUE(text.contains(Places.Home + item.Shown)) << text.toStdString();
            const auto* warning = Dialog.findChild<QLabel*>(QStringLiteral("Note"));
            ASSERT_NE(warning, nullptr);
            EXPECT_EQ(warning->text(), MessageText(465));
            EXPECT_TRUE(warning->isVisible());
            EXPECT_EQ(warning->textFormat(), Qt::PlainText);
            EXPECT_LE(Dialog.width(), Dialog.screen()->availableGeometry().width());
            QTest::mouseClick(Dialog.PushButtons().at(1), Qt::LeftButton);
        });
        EXPECT_EQ(Failure(QStringLiteral("project.saveTableAsTextFile('@Tables:T', '%1')").arg(LuaQuoted(file))),
                  FormatText(MessageText(kWriteRefused), {file}));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// A database of the project whose hot journal names a file of the home as the journal of a
// transaction over several databases: SQLite would delete that file as it rolls the journal back.
// The window asks first, from the database's thread; refused, the file stays and the run ends
// saying so; allowed, SQLite deletes it.
TEST_F(ScriptWriteQuestion, AJournalDeletesAFileOfTheHomeOnlyWhenAllowed)
{
    const QString notes = Places.Home + QString::fromUtf8("/Documents/qeydlər Заметки.txt");
    const QString database = Places.ProjectFolder + QStringLiteral("/x.db");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(notes).path()));
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allowed" : "refused");
        QFile(database).remove();
        ASSERT_EQ(Failure("project.db_connect('Provider Name=SQLite;Database=\"" + LuaQuoted(database) +
                          "\";ForceCreateDatabase=True')\nproject.db_query_execute('CREATE TABLE t(a)')"),
                  QString());
        ASSERT_NO_FATAL_FAILURE(WriteFile(notes, "the user's notes"));
        ASSERT_NO_FATAL_FAILURE(WriteFile(database + QStringLiteral("-journal"), JournalNaming(notes)));
        int asked = 0;
        WhenOpened<TMessageDialog>([&](TMessageDialog& Dialog) {
            ++asked;
            EXPECT_TRUE(MessageOf(Dialog).contains(notes)) << MessageOf(Dialog).toStdString();
            QTest::mouseClick(Dialog.PushButtons().at(allow ? 0 : 1), Qt::LeftButton);
        });
        const QString failure = Failure("project.db_connect('Provider Name=SQLite;Database=:memory:')\n"
                                        "project.db_query_execute(\"ATTACH '" + LuaQuoted(database) + "' AS x\")\n"
                                        "project.db_query_select('@Tables:T', 'SELECT * FROM x.t')");
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(failure, allow ? QString() : FormatText(MessageText(kWriteRefused), {notes}));
        EXPECT_EQ(QFileInfo::exists(notes), !allow);
    }
}

namespace {

// Every file below Folder with its content, links as what they hold.
QMap<QString, QByteArray> Snapshot(const QString& Folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator entries(Folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        QFile file(entry.filePath());
        files.insert(entry.filePath(), entry.isSymLink() ? entry.symLinkTarget().toUtf8()
                                       : file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

} // namespace

// A received project's ways to the user's files, run through the real question: links in the
// project's folder whose ".." goes up from where a link to a folder leads, and a project or scan
// folder in the home. Refused, nothing in the home is made, changed or deleted; allowed, the write
// lands where the system takes it.
TEST_F(ScriptWriteQuestion, AReceivedProjectWritesTheHomeOnlyWhenAllowed)
{
    const QString pageLink = TAnswerSheet::Build(*Project).Page->Link();
    const QString& home = Places.Home;
    const QString project = Places.ProjectFolder;
    QDir().mkpath(home + "/.config");
    const auto reset = [&] {
        for (const char* name : {"/.bashrc", "/.profile"}) {
            QFile file(home + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the user's own");
        }
    };
    ASSERT_TRUE(QFile::link(home + "/.config", project + "/d"));
    ASSERT_EQ(::symlink("d/../.bashrc", QFile::encodeName(project + "/results.txt").constData()), 0);
    ASSERT_EQ(::symlink("d/../.profile", QFile::encodeName(project + "/page.png").constData()), 0);
    const QString save = QStringLiteral("project.saveTableAsTextFile('@Tables:T', '%1')");
    const struct {
        const char* Name;
        QString Script;
        QString ProjectFile;
        QString ScanFolder;
        QString Asked;
    } cases[] = {
        {"link with dots", save.arg(project + "/results.txt"), project + "/p.zentavio", Places.Scans, home + "/.bashrc"},
        {"export to a link with dots", QStringLiteral("project.exportDirect('%1', '%2/page', 'PNG', false, 1)").arg(pageLink, project),
         project + "/p.zentavio", Places.Scans, home + "/.profile"},
        {"project in the home", save.arg(home + "/.bashrc"), home + "/p.zentavio", Places.Scans, home + "/.bashrc"},
        {"scan folder the home", save.arg(home + "/.bashrc"), project + "/p.zentavio", home, home + "/.bashrc"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        Quorima.SetFullFileName(item.ProjectFile);
        Quorima.SetScanFolderLocation(item.ScanFolder);
        for (const bool allow : {false, true}) {
            SCOPED_TRACE(allow ? "allowed" : "refused");
            reset();
            const QMap<QString, QByteArray> before = Snapshot(home);
            int asked = 0;
            WhenOpened<TMessageDialog>([&](TMessageDialog& Dialog) {
                ++asked;
                EXPECT_TRUE(MessageOf(Dialog).contains(item.Asked)) << MessageOf(Dialog).toStdString();
                QTest::mouseClick(Dialog.PushButtons().at(allow ? 0 : 1), Qt::LeftButton);
            });
            const QString failure = Failure(item.Script);
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(failure, allow ? QString() : FormatText(MessageText(kWriteRefused), {item.Asked}));
            const QMap<QString, QByteArray> after = Snapshot(home);
            if (!allow)
                EXPECT_EQ(after, before);
            else
                EXPECT_NE(after.value(item.Asked), before.value(item.Asked));
            EXPECT_EQ(after.keys(), before.keys());
        }
    }
}
