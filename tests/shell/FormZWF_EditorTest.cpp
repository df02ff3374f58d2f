/*
 * Tests the editor for ZWF scan-data files and the shell code that sends files and addresses
 * either to that editor or to the desktop. The fixture saves a two-entry file with a known
 * identifier in a temporary folder, and Stored reads it back for comparison. Tests open the file
 * directly with OpenZWF_File or modally with EditZWFFile, where WhenShown does the clicking.
 * OpeningFiles swaps the OS URL opener for a recorder. DesktopHandlers also points the XDG
 * variables at a private desktop whose default application is a script that logs its arguments, so
 * each argument of a ShellOpen launch can be checked; a last test checks how Exec lines split.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "model/Errors.h"
#include "model/ScanDataTable.h"
#include "shell/DesktopHandler.h"
#include "shell/FormZWF_Editor.h"
#include "shell/QuorimaOS.h"
#include "shell/ShellModalWindows.h"
#include "shell/TranslateForm.h"
#include "support/FakeDialogs.h"
#include "support/QtApplication.h"
#include "support/WhenShown.h"

namespace {

// The file is saved under this identifier, and the tests check that a rewrite keeps it.
const QString kIdentifier = QStringLiteral("Exam|Page1|ABCDEF|7");

class ZwfEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        File = Dir.filePath("sheet.zwf");
        TScanDataTable table;
        // The tests below expect rows and stored entries in this order, Set2 before Digit1.
        table.WriteValue("@Pages:Page1:Set2", "0100");
        table.WriteValue("@Pages:Page1:Digit1", "42");
        table.SaveToFile(File, kIdentifier);
    }

    // The identifier and the entries the file holds now.
    std::pair<QString, std::vector<std::pair<QString, QString>>> Stored() const
    {
        TScanDataTable table;
        // LoadFromFile fills the table and returns the identifier stored with it.
        const QString identifier = table.LoadFromFile(File);
        std::vector<std::pair<QString, QString>> entries;
        for (int i = 0; i < table.DataTable().Count(); ++i)
            entries.emplace_back(table.DataTable().KeyAt(i), table.DataTable().ValueAt(i));
        return {identifier, entries};
    }

    QTemporaryDir Dir;
    QString File;
};

} // namespace

TEST_F(ZwfEditor, ListsTheFilesReadingsUnderItsTexts)
{
    TFormZWF_Editor editor;
    TranslateForm(&editor);
    editor.OpenZWF_File(File);
    EXPECT_EQ(editor.windowTitle(), "Editor (zwf)");
    EXPECT_EQ(editor.ValueListEditor->horizontalHeaderItem(0)->text(), "Key");
    EXPECT_EQ(editor.ValueListEditor->horizontalHeaderItem(1)->text(), "Value");
    // The title gives the row count, two here, and the full path.
    EXPECT_EQ(editor.LabelTitle->text(), "Count of fields: 2; File: " + File);
    EXPECT_EQ(editor.LabelIndentifier->text(), "Identifier: " + kIdentifier);
    ASSERT_EQ(editor.ValueListEditor->rowCount(), 2);
    EXPECT_EQ(editor.ValueListEditor->item(0, 0)->text(), "@Pages:Page1:Set2");
    EXPECT_EQ(editor.ValueListEditor->item(1, 1)->text(), "42");
    // Keys are read-only and only values can be edited.
    EXPECT_FALSE(editor.ValueListEditor->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(editor.ValueListEditor->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(ZwfEditor, OkWritesTheEditedValuesUnderTheSameIdentifier)
{
    const auto before = Stored();
    WhenShown<TFormZWF_Editor>([](TFormZWF_Editor& editor) { QTest::mouseClick(editor.ButtonOk, Qt::LeftButton); });
    // OK rewrites the file even when nothing changed, so EditZWFFile returns true and the content
    // equals what was read before.
    EXPECT_TRUE(EditZWFFile(File));
    EXPECT_EQ(Stored(), before); // unchanged content, rewritten

    WhenShown<TFormZWF_Editor>([](TFormZWF_Editor& editor) {
        // Row 0 is Set2; only its value changes, while Digit1 and the identifier stay as they
        // were.
        editor.ValueListEditor->item(0, 1)->setText("0010");
        QTest::mouseClick(editor.ButtonOk, Qt::LeftButton);
    });
    EXPECT_TRUE(EditZWFFile(File));
    const auto after = Stored();
    EXPECT_EQ(after.first, kIdentifier);
    EXPECT_EQ(after.second, (std::vector<std::pair<QString, QString>>{{"@Pages:Page1:Set2", "0010"},
                                                                      {"@Pages:Page1:Digit1", "42"}}));
}

TEST_F(ZwfEditor, CancelWritesNothing)
{
    // The file's bytes are kept, so Cancel must not rewrite the file even with the same content.
    QFile file(File);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    WhenShown<TFormZWF_Editor>([](TFormZWF_Editor& editor) {
        editor.ValueListEditor->item(0, 1)->setText("1111");
        QTest::mouseClick(editor.ButtonCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(EditZWFFile(File));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(ZwfEditor, AFileThatCannotBeWrittenKeepsTheEditorOpen)
{
    // Its Asked list catches the error dialog raised by the failed save.
    TFakeDialogs dialogs;
    TFormZWF_Editor editor;
    editor.OpenZWF_File(File);
    editor.show();
    // With the folder gone, the save on OK fails; the editor shows one error, stays open and is
    // not accepted.
    ASSERT_TRUE(QDir(Dir.path()).removeRecursively());
    QTest::mouseClick(editor.ButtonOk, Qt::LeftButton);
    ASSERT_EQ(dialogs.Asked.size(), 1);
    EXPECT_EQ(dialogs.Asked[0].DlgType, mtError);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(editor.result(), QDialog::Accepted);
}

TEST_F(ZwfEditor, ADamagedFileRaisesAndLeavesTheEditorAsItWas)
{
    TFormZWF_Editor editor;
    editor.OpenZWF_File(File);
    const QString damaged = Dir.filePath("damaged.zwf");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Content that the loader cannot read as a ZWF file.
    file.write("\x78\x01garbage");
    file.close();
    // A failed open keeps the earlier file's name, identifier and rows, and leaves table updates
    // enabled.
    EXPECT_ANY_THROW(editor.OpenZWF_File(damaged));
    EXPECT_EQ(editor.FileName(), File);
    EXPECT_EQ(editor.Identifier(), kIdentifier);
    EXPECT_EQ(editor.ValueListEditor->rowCount(), 2);
    EXPECT_TRUE(editor.ValueListEditor->updatesEnabled());
}

// Opened on a file that is not there, the editor shows nothing, and so cannot make an empty ZWF
// under that name.
TEST_F(ZwfEditor, AMissingFileRaisesAndNothingIsWritten)
{
    TFormZWF_Editor editor;
    editor.OpenZWF_File(File);
    // A non-ASCII name checks that the path reaches the loader as it is.
    const QString missing = Dir.filePath(QString::fromUtf8("yoxdur-Şəki.zwf"));
    ASSERT_THROW(editor.OpenZWF_File(missing), EQuorimaError); // else the modal editor below would wait
    try {
        editor.OpenZWF_File(missing);
    } catch (const EQuorimaError& error) {
        EXPECT_EQ(error.MessageRow(), 82);
    }
    EXPECT_EQ(editor.FileName(), File);
    EXPECT_EQ(editor.ValueListEditor->rowCount(), 2);
    // EditZWFFile throws before any editor is shown, so no file appears under the missing name.
    EXPECT_THROW(EditZWFFile(missing), EQuorimaError);
    EXPECT_FALSE(QFile::exists(missing));
}

namespace {

class OpeningFiles : public ZwfEditor {
protected:
    void SetUp() override
    {
        ZwfEditor::SetUp();
        // Each URL the OS layer would open is added to Opened, and DesktopAnswer is what the fake
        // desktop returns.
        TQuorimaOS::SetUrlOpener([this](const QUrl& Url) {
            Opened << Url;
            return DesktopAnswer;
        });
    }
    // The recorder captures this fixture, so it is removed before the fixture is destroyed.
    void TearDown() override { TQuorimaOS::SetUrlOpener(nullptr); }

    QList<QUrl> Opened;
    bool DesktopAnswer = true;
};

} // namespace

TEST_F(OpeningFiles, OnlyTheTwoZwfSpellingsOpenInTheEditor)
{
    // Only the all-lower and all-upper ".zwf" endings open the editor; "c.Zwf" below goes to the
    // desktop. OpenPicture returns true once the editor closes with OK.
    for (const char* name : {"a.zwf", "b.ZWF"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::copy(File, Dir.filePath(name)));
        QString edited;
        WhenShown<TFormZWF_Editor>([&edited](TFormZWF_Editor& editor) {
            edited = editor.FileName();
            QTest::mouseClick(editor.ButtonOk, Qt::LeftButton);
        });
        EXPECT_TRUE(TQuorimaOS::OpenPicture(Dir.filePath(name)));
        EXPECT_EQ(edited, Dir.filePath(name));
    }
    EXPECT_TRUE(Opened.isEmpty());

    // Every other name goes to the desktop as it is, spaces included.
    const struct { QString Name; bool Answer; } others[] = {
        {Dir.filePath("c.Zwf"), true}, {Dir.filePath("my scan.png"), true}, {Dir.filePath("no extension"), false}};
    // For any other name, OpenPicture returns what the desktop answered.
    for (const auto& [name, answer] : others) {
        DesktopAnswer = answer;
        EXPECT_EQ(TQuorimaOS::OpenPicture(name), answer);
        ASSERT_FALSE(Opened.isEmpty());
        EXPECT_EQ(Opened.last().toLocalFile(), name);
    }
}

TEST_F(OpeningFiles, AddressesAndDocumentsGoToTheDesktop)
{
    TShellModalWindows windows;
    // An address is passed as given, a local path becomes a file URL and an empty string opens
    // nothing, so two calls are recorded.
    windows.ShellOpen("https://example.com/exam?id=7");
    windows.ShellOpen("/tmp/results file.pdf");
    windows.ShellOpen("");
    ASSERT_EQ(Opened.size(), 2);
    EXPECT_EQ(Opened[0], QUrl("https://example.com/exam?id=7"));
    EXPECT_EQ(Opened[1].toLocalFile(), "/tmp/results file.pdf");
    // A picture goes to the desktop and returns its answer, which is true here.
    EXPECT_TRUE(windows.OpenPicture(Dir.filePath("scan.jpg")));
}

namespace {

// Sets environment variables for its lifetime and puts back what was there.
class TEnvironmentScope {
public:
    void Set(const char* Name, const QString& Value)
    {
        // A variable that was unset is stored as a null array, which the destructor turns into
        // qunsetenv.
        fFormer.emplace_back(Name, qEnvironmentVariableIsSet(Name) ? qgetenv(Name) : QByteArray());
        qputenv(Name, QFile::encodeName(Value));
    }
    ~TEnvironmentScope()
    {
        // Restoring in reverse order means a name set twice ends with the value it had before the
        // first Set.
        for (auto it = fFormer.rbegin(); it != fFormer.rend(); ++it)
            it->second.isNull() ? qunsetenv(it->first) : qputenv(it->first, it->second);
    }

private:
    std::vector<std::pair<const char*, QByteArray>> fFormer;
};

// A desktop whose lists name a program that writes the arguments it gets into a file, one a line.
class DesktopHandlers : public OpeningFiles {
protected:
    void SetUp() override
    {
        OpeningFiles::SetUp();
        const QDir root(Desktop.path());
        // The program's folder has a space and non-ASCII letters in its name, to test how paths
        // are quoted.
        for (const char* folder : {"config", "data/applications", "Açıcı İşlər"})
            ASSERT_TRUE(root.mkpath(QString::fromUtf8(folder)));
        // The system's MIME database tells the types; its applications stay out of the test.
        const QString types = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "mime", QStandardPaths::LocateDirectory);
        // Without a MIME database no types could be found, so the fixture fails here.
        ASSERT_FALSE(types.isEmpty());
        ASSERT_TRUE(root.mkpath("shared"));
        ASSERT_TRUE(QFile::link(types, root.filePath("shared/mime")));
        Environment.Set("XDG_CONFIG_HOME", root.filePath("config"));
        // A folder that does not exist, so only the private config is read.
        Environment.Set("XDG_CONFIG_DIRS", root.filePath("none"));
        Environment.Set("XDG_DATA_HOME", root.filePath("data"));
        Environment.Set("XDG_DATA_DIRS", root.filePath("shared"));
        Record = root.filePath(QStringLiteral("arguments.txt"));
        const QString program = root.filePath(QStringLiteral("Açıcı İşlər/yazıcı \"запись\".sh"));
        // The script writes to a .part file and then renames it, so Recorded, which waits for the
        // file to exist, only ever reads complete output.
        Write(program, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                           .arg(Record));
        QFile(program).setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        QString quoted = program;
        // The Exec quoting escapes a backslash or a quote with a backslash, and the desktop file
        // escapes each backslash again: one backslash becomes four, and a quote becomes two
        // backslashes and the quote.
        quoted.replace(u'\\', QStringLiteral("\\\\\\\\")).replace(u'"', QStringLiteral("\\\\\""));
        Write(root.filePath("data/applications/yazici.desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Yazıcı\nIcon=yazici\nExec=\"%1\" --aç %i %u\n").arg(quoted));
        Write(root.filePath("config/mimeapps.list"),
              QStringLiteral("[Added Associations]\ntext/plain=other.desktop;\n[Default Applications]\n"
                             "text/plain=missing.desktop;yazici.desktop;\nx-scheme-handler/https=yazici.desktop\n"));
    }

    static void Write(const QString& FileName, const QString& Text)
    {
        QFile file(FileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Text.toUtf8());
    }

    // The arguments the program got, once it has written them.
    QStringList Recorded()
    {
        QFile file(Record);
        // The script runs apart from the test, so this waits up to 20 seconds for its record.
        if (!QTest::qWaitFor([this] { return QFile::exists(Record); }, 20000) || !file.open(QIODevice::ReadOnly))
            return {QStringLiteral("(the program did not run)")};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // printf ends each argument with a newline, so the split leaves one empty string at the
        // end.
        lines.removeLast();
        file.close();
        // Removing the record makes the next call wait for a new one and lets the last test see
        // that no program ran.
        file.remove();
        return lines;
    }

    QTemporaryDir Desktop;
    TEnvironmentScope Environment;
    QString Record;
};

} // namespace

// With parameters, the program that the desktop opens the document or the address with is
// started with the document or address and then the parameters, each one argument as it is.
// Without parameters, or when the desktop names no program, the desktop's opener takes it.
TEST_F(DesktopHandlers, ShellOpenHandsTheParametersToTheProgramThatOpens)
{
    const QString document = Dir.filePath(QStringLiteral("Sınaq nəticələri Результаты 'İ'.txt"));
    Write(document, QStringLiteral("Işıl 97\n"));
    const QString address = QStringLiteral("https://zentavio.example/imtahan?ad=%C4%B0rem&id=7");
    // Spaces, a semicolon, $HOME and quotes must each arrive inside one argument, unexpanded.
    const QStringList params = {QStringLiteral("--səhifə"), QStringLiteral("3"), QStringLiteral("iki söz; $HOME \"və\"")};

    TQuorimaOS::ShellOpen(document, params);
    // The order is --aç from the Exec line, then the target in place of %u, then the parameters.
    EXPECT_EQ(Recorded(), QStringList({QStringLiteral("--aç"), document}) + params);
    TQuorimaOS::ShellOpen(address, {QStringLiteral("--yeni")});
    EXPECT_EQ(Recorded(), QStringList({QStringLiteral("--aç"), address, QStringLiteral("--yeni")}));
    EXPECT_TRUE(Opened.isEmpty());

    // With no parameters, the recorder gets the document even though a program is named for it.
    TQuorimaOS::ShellOpen(document);
    const QString image = Dir.filePath(QStringLiteral("şəkil.png"));
    TQuorimaOS::ShellOpen(image, params); // no program named for pictures
    ASSERT_EQ(Opened.size(), 2);
    EXPECT_EQ(Opened[0].toLocalFile(), document);
    EXPECT_EQ(Opened[1].toLocalFile(), image);
    // No program was started after the last record was removed.
    EXPECT_FALSE(QFile::exists(Record));
}

TEST(DesktopExec, TheLineSplitsIntoArgumentsAsTheDesktopEntryRulesSay)
{
    const QString target = QStringLiteral("/home/İlkin/Sınaq nəticələri.txt");
    const struct {
        const char* exec;
        QStringList arguments;
    } cases[] = {
        {"viewer %f", {"viewer", target}},
        {"viewer --new-window %U", {"viewer", "--new-window", target}},
        {"\"/opt/Açıcı İş/viewer\" %u", {QStringLiteral("/opt/Açıcı İş/viewer"), target}},
        {"\"/opt/a \\\\\"b\\\\\"/viewer\" %u", {"/opt/a \"b\"/viewer", target}},
        {"viewer\\s--flag %u", {"viewer", "--flag", target}},
        {"viewer %i %c %k %u", {"viewer", target}},
        {"viewer 100%% --at=%u", {"viewer", "100%", "--at=" + target}},
        {"viewer   ", {"viewer"}},
        {"", {}},
    };
    // Quotes keep spaces inside a program path; in the escaped case the backslash pair first
    // becomes one backslash, then the backslash and quote become a quote; \s acts as a separator;
    // %i, %c and %k disappear; %% gives %; a field code inside an argument is replaced where it
    // stands; extra spaces and an empty line give no arguments.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArguments(QString::fromUtf8(c.exec), target), c.arguments) << c.exec;
}
