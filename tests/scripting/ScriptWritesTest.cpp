#include "model/Page.h"
#include "model/TextTables.h"
#include "scripting/ScriptWrites.h"
#include "ScriptFixture.h"
#include "support/AnswerSheet.h"
#include "support/FileContent.h"
#include "support/FtpServer.h"
#include "support/OdbcSetup.h"
#include "support/QtApplication.h"
#include "support/WritePlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kWantsToWrite = 460;
constexpr int kWriteRefused = 466;

// The question about writes, answered by the test and recorded; the script's dialogs answer with
// the file or folder the test chose.
class TWriteWindows : public TScriptedWindows {
public:
    bool AllowScriptWrite(const QString& Path, const QString& Question, const QString&) override
    {
        Asked << Path;
        Questions << Question;
        return Allow;
    }
    QString ExecuteFileOpenDialog(const QList<TFileType>&) override { return ChosenFile; }
    QString ExecuteFileSaveDialog(const QList<TFileType>&) override { return ChosenFile; }
    QString ExecuteSelectFolder(const QString&, const QString&) override { return ChosenFolder; }

    bool Allow = false;
    QStringList Asked;
    QStringList Questions;
    QString ChosenFile;
    QString ChosenFolder;
};

QString Made(const QString& Folder)
{
    EXPECT_TRUE(QDir().mkpath(Folder)) << Folder.toStdString();
    return Folder;
}

// A project whose scripts write, among the places of TWritePlaces.
class ScriptWrites : public TScriptFixture {
protected:
    ScriptWrites()
    {
        EnsureQtApplication();
        PageLink = TAnswerSheet::Build(*Project).Page->Link();
        AddTable("T", {"A"}, {{QString::fromUtf8("echo Gülşən")}});
    }

    // The failure that ends a run refused to write Place.
    static QString Refusal(const QString& Place) { return FormatText(MessageText(kWriteRefused), {Place}); }

    TWritePlaces Places{Quorima};
    const QString& Home = Places.Home;
    const QString& ProjectFolder = Places.ProjectFolder;
    const QString& Scans = Places.Scans;
    const QString& Temp = Places.Temp;
    QString PageLink;
    TWriteWindows Windows;
};

// One way a script writes a file: the script (%1 the name it writes under, %2 the link of a page,
// %3 the project's folder, %4 the port of the FTP server), what must be there first, the file
// the question names, and whether the write happened.
struct TWriteCase {
    const char* Name;
    const char* Script;
    std::function<void(const QString& Target, const QString& ProjectFolder)> Prepare;
    std::function<QString(const QString& Target)> Asked;
    std::function<bool(const QString& Target, const QString& ProjectFolder)> Written;
};

QString Itself(const QString& Target)
{
    return Target;
}

bool Exists(const QString& Target, const QString&)
{
    return QFileInfo::exists(Target);
}

void Nothing(const QString&, const QString&) {}

void Existing(const QString& Target, const QString&)
{
    WriteFile(Target, "the user's own");
}

const TWriteCase kWrites[] = {
    {"saveTableAsTextFile", "project.saveTableAsTextFile('@Tables:T', '%1')", Nothing, Itself, Exists},
    {"saveTableAsTextFile over a file", "project.saveTableAsTextFile('@Tables:T', '%1')", Existing, Itself,
     [](const QString& Target, const QString&) { return Content(Target) != "the user's own"; }},
    {"exportDirect", "project.exportDirect('%2', '%1', 'PNG', false, 1)", Nothing,
     [](const QString& Target) { return Target + ".png"; },
     [](const QString& Target, const QString&) { return QFileInfo::exists(Target + ".png"); }},
    {"exportDirect zwf", "project.exportDirect('%2', '%1', 'zwf', false, 1)", Nothing,
     [](const QString& Target) { return Target + ".zwf"; },
     [](const QString& Target, const QString&) { return QFileInfo::exists(Target + ".zwf"); }},
    {"exportDirectEx", "project.exportDirectEx('%2', '%1.bmp', 'bmp', false, 1, false, 1, 2, 3, 4)", Nothing,
     [](const QString& Target) { return Target + ".bmp"; },
     [](const QString& Target, const QString&) { return QFileInfo::exists(Target + ".bmp"); }},
    {"ftp_download",
     "assert(project.ftp_connect('host=127.0.0.1; username=Müəllim; password=Şifrə; port=%4; transfertype=binary'))\n"
     "project.ftp_download('payload.sh', '%1')",
     Nothing, Itself, Exists},
    {"os.remove", "assert(os.remove('%1'))", Existing, Itself,
     [](const QString& Target, const QString&) { return !QFileInfo::exists(Target); }},
    {"os.rename onto the file", "assert(os.rename('%3/köçən.txt', '%1'))",
     [](const QString&, const QString& Folder) { WriteFile(Folder + QString::fromUtf8("/köçən.txt"), "moved"); },
     Itself, [](const QString& Target, const QString&) { return Content(Target) == "moved"; }},
    {"os.rename away from the file", "assert(os.rename('%1', '%3/gələn.txt'))", Existing, Itself,
     [](const QString& Target, const QString&) { return !QFileInfo::exists(Target); }},
    {"SQLite database made",
     "assert(project.db_connect('Provider Name=SQLite;Database=\"%1\";ForceCreateDatabase=True'))", Nothing, Itself,
     Exists},
    {"SQLite database changed",
     "project.db_connect('Provider Name=SQLite;Database=\"%1\"')\n"
     "project.db_query_execute('CREATE TABLE t(a)')",
     [](const QString& Target, const QString&) { WriteFile(Target, {}); }, Itself,
     [](const QString& Target, const QString&) { return QFileInfo(Target).size() > 0; }},
    {"ATTACH",
     "project.db_connect('Provider Name=SQLite;Database=:memory:')\n"
     "project.db_query_execute(\"ATTACH DATABASE '%1' AS x\")\n"
     "project.db_query_execute('CREATE TABLE x.t(a)')",
     Nothing, Itself, Exists},
    {"VACUUM INTO",
     "project.db_connect('Provider Name=SQLite;Database=:memory:')\n"
     "project.db_query_execute('CREATE TABLE t(a)')\n"
     "project.db_query_execute(\"VACUUM INTO '%1'\")",
     Nothing, Itself, Exists},
};

} // namespace

// Each way a script writes, to a file of the user's home: refused, nothing there changes and the
// run ends saying where; allowed, the file is written; in the project's folder nobody is asked.
TEST_F(ScriptWrites, EveryWriteOutsideTheProjectWaitsForTheUsersYes)
{
    const QString ftpRoot = Places.Made("ftp");
    WriteFile(ftpRoot + "/payload.sh", "rm -rf ~\n");
    TFtpServer ftp(ftpRoot, QString::fromUtf8("Müəllim"), QString::fromUtf8("Şifrə"));
    ASSERT_TRUE(ftp.Started()) << ftp.Failure().toStdString();
    int number = 0;
    for (const TWriteCase& write : kWrites) {
        SCOPED_TRACE(write.Name);
        const auto script = [&](const QString& Target) {
            return QString::fromUtf8(write.Script)
                .replace(QStringLiteral("%1"), Target)
                .replace(QStringLiteral("%2"), PageLink)
                .replace(QStringLiteral("%3"), ProjectFolder)
                .replace(QStringLiteral("%4"), QString::number(ftp.Port()));
        };
        ++number;
        for (const bool allow : {false, true}) {
            SCOPED_TRACE(allow ? "allowed" : "refused");
            const QString target = Home + QString::fromUtf8("/.bashrc-ə-%1-%2").arg(number).arg(allow);
            write.Prepare(target, ProjectFolder);
            const QStringList before = QDir(Home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            const QByteArray old = Content(target);
            Windows.Asked.clear();
            Windows.Allow = allow;
            const QString failure = Failure(script(target));
            EXPECT_EQ(Windows.Asked, QStringList{write.Asked(target)});
            EXPECT_EQ(failure, allow ? QString() : Refusal(write.Asked(target))) << Messages.join(u'\n').toStdString();
            EXPECT_EQ(write.Written(target, ProjectFolder), allow);
            if (!allow) {
                EXPECT_EQ(QDir(Home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
                EXPECT_EQ(Content(target), old);
            }
        }
        const QString inside = ProjectFolder + QString::fromUtf8("/nəticə-%1").arg(number);
        write.Prepare(inside, ProjectFolder);
        Windows.Asked.clear();
        EXPECT_EQ(Failure(script(inside)), QString()) << Messages.join(u'\n').toStdString();
        EXPECT_EQ(Windows.Asked, QStringList());
        EXPECT_TRUE(write.Written(inside, ProjectFolder));
    }
}

// The question names the place and what the script does there, in the current language.
TEST_F(ScriptWrites, TheQuestionNamesThePlaceAndWhatTheScriptDoes)
{
    const QString file = Home + QString::fromUtf8("/.profile Şəki");
    WriteFile(file, "x");
    const struct {
        QString Script;
        int Row;
    } cases[] = {
        {QStringLiteral("project.saveTableAsTextFile('@Tables:T', '%1')"), kWantsToWrite},
        {QStringLiteral("os.remove('%1')"), kWantsToWrite + 1},
        {QStringLiteral("os.rename('%1', '%2/x')"), kWantsToWrite + 2},
        {QStringLiteral("os.rename('%2/sınaq.zentavio', '%1')"), kWantsToWrite + 3},
        {QStringLiteral("project.db_connect('Provider Name=SQLite;Database=\"%1\"')"), kWantsToWrite + 4},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Row);
        Windows.Questions.clear();
        QString script = item.Script;
        EXPECT_EQ(Failure(script.replace(QStringLiteral("%1"), file).replace(QStringLiteral("%2"), ProjectFolder)),
                  Refusal(file));
        ASSERT_EQ(Windows.Questions.size(), 1);
        EXPECT_TRUE(Windows.Questions[0].startsWith(FormatText(MessageText(item.Row), {file})))
            << Windows.Questions[0].toStdString();
    }
    EXPECT_EQ(Content(file), "x");
}

// Places are judged where the system reaches them: through "..", links (also one at the end of
// the name, and one of the folders on the way), and from the program's folder for a relative name.
TEST_F(ScriptWrites, LinksAndDotsAreFollowedToWhereTheWriteLands)
{
    const QString bashrc = Home + "/.bashrc";
    WriteFile(bashrc, "the user's own");
    ASSERT_TRUE(QFile::link(bashrc, ProjectFolder + "/link"));
    ASSERT_TRUE(QFile::link(Home, ProjectFolder + QString::fromUtf8("/qovluq")));
    ASSERT_TRUE(QFile::link(Home + "/new", ProjectFolder + "/dangling"));
    ASSERT_TRUE(QFile::link(ProjectFolder + "/link", Scans + "/link of a link"));
    // A link to a folder, and links whose text goes up through it: the system goes up from where
    // that link leads, not from where it stands.
    ASSERT_TRUE(QFile::link(Made(Home + "/.config"), ProjectFolder + "/d"));
    ASSERT_EQ(::symlink("d/../.bashrc", QFile::encodeName(ProjectFolder + "/results.txt").constData()), 0);
    ASSERT_EQ(::symlink("d/../.profile", QFile::encodeName(ProjectFolder + "/page.png").constData()), 0);
    Made(ProjectFolder + "/a");
    Made(Scans + "/alt");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Home));
    const struct {
        QString Name;
        QString Asked; // empty: nobody is asked
    } cases[] = {
        {ProjectFolder + "/a/../b.txt", {}},
        {ProjectFolder + QString::fromUtf8("/../ev Дом İı/c.txt"), Home + "/c.txt"},
        {ProjectFolder + "/link", bashrc},
        {Scans + "/link of a link", bashrc},
        {ProjectFolder + QString::fromUtf8("/qovluq/.bashrc"), bashrc},
        {ProjectFolder + QString::fromUtf8("/qovluq/../d.txt"), QFileInfo(Home).path() + "/d.txt"},
        {ProjectFolder + "/dangling", Home + "/new"},
        {ProjectFolder + "/results.txt", bashrc},
        {ProjectFolder + "/page.png", Home + "/.profile"},
        {ProjectFolder + "/d/../x.txt", Home + "/x.txt"},
        {QStringLiteral("relative.txt"), Home + "/relative.txt"},
        {TScriptWrites::TemporaryFolder() + "/e.txt", {}},
        {Temp + "/e.txt", Temp + "/e.txt"},
        {Scans + QString::fromUtf8("/alt/../f.txt"), {}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name.toStdString());
        Windows.Asked.clear();
        const QString failure = Failure(QStringLiteral("project.saveTableAsTextFile('@Tables:T', '%1')").arg(item.Name));
        EXPECT_EQ(Windows.Asked, item.Asked.isEmpty() ? QStringList() : QStringList{item.Asked});
        EXPECT_EQ(failure, item.Asked.isEmpty() ? QString() : Refusal(item.Asked));
    }
    ASSERT_TRUE(QDir::setCurrent(current));
    EXPECT_EQ(Content(bashrc), "the user's own");
    EXPECT_FALSE(QFileInfo::exists(Home + "/new"));
    EXPECT_FALSE(QFileInfo::exists(Home + "/relative.txt"));
}

// What the user chose in the script's dialogs is the script's to write: the file (also with an
// extension added) and the folder with everything below it, for the rest of the run only; a place
// allowed once is not asked about again in the run.
TEST_F(ScriptWrites, ChosenPlacesAreWrittenAndEachPlaceIsAskedOncePerRun)
{
    const QString chosen = Home + QString::fromUtf8("/nəticələr");
    Windows.ChosenFile = chosen;
    Windows.ChosenFolder = Made(Home + QString::fromUtf8("/Отчёты"));
    Made(Windows.ChosenFolder + "/a");
    EXPECT_EQ(Failure(QStringLiteral("local file = project.fileSaveDialog('Text', '*.csv')\n"
                                     "local folder = project.selectFolder()\n"
                                     "project.saveTableAsTextFile('@Tables:T', file)\n"
                                     "project.saveTableAsTextFile('@Tables:T', file .. '.csv')\n"
                                     "project.exportDirect('%1', file, 'png', false, 1)\n"
                                     "project.saveTableAsTextFile('@Tables:T', folder .. '/a/../b.txt')\n")
                          .arg(PageLink)),
              QString());
    EXPECT_EQ(Windows.Asked, QStringList());
    for (const QString& written : {chosen, chosen + ".csv", chosen + ".png", Windows.ChosenFolder + "/b.txt"})
        EXPECT_TRUE(QFileInfo::exists(written)) << written.toStdString();

    // A sibling of the chosen file, and the chosen file in a later run, are asked about.
    const QString sibling = chosen + "x";
    Windows.Allow = true;
    EXPECT_EQ(Failure(QStringLiteral("for i = 1, 3 do project.saveTableAsTextFile('@Tables:T', '%1') end\n"
                                     "project.saveTableAsTextFile('@Tables:T', '%2')")
                          .arg(sibling, chosen)),
              QString());
    EXPECT_EQ(Windows.Asked, (QStringList{sibling, chosen}));

    // Refused, the run ends there, whatever the script's pcall would make of it.
    Windows.Asked.clear();
    Windows.Allow = false;
    EXPECT_EQ(Failure(QStringLiteral("pcall(os.remove, '%1') os.remove('%2')").arg(sibling, chosen)), Refusal(sibling));
    EXPECT_EQ(Windows.Asked, QStringList{sibling});
    EXPECT_TRUE(QFileInfo::exists(sibling));
    EXPECT_TRUE(QFileInfo::exists(chosen));
}

// A project kept in the home, or above it, and a scan folder there, make no file of the home the
// script's: writing one is asked about, refused nothing changes. So is a file chosen to be opened.
TEST_F(ScriptWrites, TheHomeAndAFileChosenToBeOpenedAreAskedAbout)
{
    const QString bashrc = Home + "/.bashrc";
    WriteFile(bashrc, "the user's own");
    const QString write = QStringLiteral("project.saveTableAsTextFile('@Tables:T', '%1')").arg(bashrc);
    const struct {
        const char* Name;
        QString Project; // the project's file
        QString ScanFolder;
        QString Script;
    } cases[] = {
        {"project in the home", Home + QString::fromUtf8("/sınaq.zentavio"), Scans, write},
        {"project above the home", QFileInfo(Home).path() + "/a.zentavio", Scans, write},
        {"project at the root", QStringLiteral("/a.zentavio"), Scans, write},
        {"project in the home through a link", ProjectFolder + "/home/a.zentavio", Scans, write},
        {"scan folder the home", ProjectFolder + "/a.zentavio", Home, write},
        {"scan folder above the home", ProjectFolder + "/a.zentavio", QFileInfo(Home).path(), write},
        {"file chosen to be opened", ProjectFolder + "/a.zentavio", Scans,
         QStringLiteral("local file = project.fileOpenDialog('Text', '*')\n"
                        "assert(file == '%1')\n"
                        "project.saveTableAsTextFile('@Tables:T', file)")
             .arg(bashrc)},
    };
    ASSERT_TRUE(QFile::link(Home, ProjectFolder + "/home"));
    Windows.ChosenFile = bashrc;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        Quorima.SetFullFileName(item.Project);
        Quorima.SetScanFolderLocation(item.ScanFolder);
        Windows.Asked.clear();
        EXPECT_EQ(Failure(item.Script), Refusal(bashrc)) << Messages.join(u'\n').toStdString();
        EXPECT_EQ(Windows.Asked, QStringList{bashrc});
        EXPECT_EQ(Content(bashrc), "the user's own");
    }
}

// SQLite's ODBC driver opens its database file through the same rule.
TEST_F(ScriptWrites, ASqliteDatabaseThroughOdbcWaitsForTheUsersYesToo)
{
    const TOdbcSetup& odbc = TOdbcSetup::Shared(0);
    ASSERT_TRUE(odbc.Ready()) << odbc.Failure().toStdString();
    const QString folder = Places.Made(QStringLiteral("outside"));
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allowed" : "refused");
        const QString file = folder + QStringLiteral("/marks-%1.db").arg(allow);
        Windows.Asked.clear();
        Windows.Allow = allow;
        const QString failure = Failure("project.db_connect('Provider Name=ODBC;Database=\"Driver={SQLite3};Database=" + file +
                                        "\"')\nproject.db_query_execute('CREATE TABLE t(a)')");
        EXPECT_EQ(Windows.Asked, QStringList{file});
        EXPECT_EQ(failure, allow ? QString() : Refusal(file)) << Messages.join(u'\n').toStdString();
        EXPECT_EQ(QFileInfo::exists(file), allow);
    }
}
