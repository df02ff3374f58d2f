/*
 * Tests the shell's modal windows that scripts open: file open and save dialogs, the folder
 * chooser and the print dialog. Each test sets a WhenShown handler before the call that shows the
 * dialog, because the dialog runs modally inside that call. The handler checks the dialog's setup,
 * then accepts or rejects it, and the test checks what the call returns. The fixture gives each
 * test a fresh temporary folder holding an empty sheet.png.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QTemporaryDir>

#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "shell/ShellModalWindows.h"
#include "support/QtApplication.h"
#include "support/QtPrinters.h"
#include "support/WhenShown.h"

namespace {

// The file and folder choosers and the print dialog that scripts open.
class ScriptFileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        ASSERT_TRUE(Dir.isValid());
        // The empty sheet.png gives the open dialog an existing file to choose.
        QFile file(Dir.filePath("sheet.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    TShellModalWindows Windows;
    QTemporaryDir Dir;
};

TEST_F(ScriptFileDialogs, FileDialogsOfferTheTypesAndGiveTheChosenFile)
{
    const QList<TModalWindows::TFileType> types{{"Pictures", "*.png;*.jpg"}, {"All files", "*.*"}};
    // The handler is set before the dialog opens; it runs while the open call below is still
    // waiting on the dialog.
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        // Each type's patterns, separated by semicolons, come out separated by spaces in
        // parentheses after its name: "*.png;*.jpg" becomes "Pictures (*.png *.jpg)".
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"Pictures (*.png *.jpg)", "All files (*.*)"}));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        dialog.setDirectory(Dir.path());
        dialog.selectFile(Dir.filePath("sheet.png"));
        static_cast<QDialog&>(dialog).accept(); // the file dialog's own accept checks the choice
    });
    EXPECT_EQ(Windows.ExecuteFileOpenDialog(types), Dir.filePath("sheet.png"));

    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        dialog.setDirectory(Dir.path());
        dialog.selectFile(Dir.filePath("new.png"));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(Windows.ExecuteFileSaveDialog(types), Dir.filePath("new.png"));

    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    // A rejected dialog gives an empty string rather than a path.
    EXPECT_EQ(Windows.ExecuteFileSaveDialog(types), QString());
}

TEST_F(ScriptFileDialogs, TheFolderChooserGivesAFolder)
{
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        dialog.setDirectory(Dir.path());
        dialog.selectFile(Dir.path());
        static_cast<QDialog&>(dialog).accept();
    });
    // Comparing QDir objects compares the folders themselves, not the exact spelling of the path
    // text.
    EXPECT_EQ(QDir(Windows.ExecuteSelectFolder({}, {})), QDir(Dir.path()));
    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(Windows.ExecuteSelectFolder({}, {}), QString());

    // A caller's caption, and the folder it starts from.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Сканы ğ")));
    // A folder name in Cyrillic and Turkish letters checks that the start folder reaches the
    // dialog unchanged.
    const QString start = Dir.filePath(QStringLiteral("Сканы ğ"));
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tarama klasörünü seçin"));
        EXPECT_EQ(dialog.directory(), QDir(start));
        dialog.reject();
    });
    EXPECT_EQ(Windows.ExecuteSelectFolder(QStringLiteral("Tarama klasörünü seçin"), start), QString());
}

TEST_F(ScriptFileDialogs, ACancelledPrintDialogPrintsNothing)
{
    TQuorima quorima;
    quorima.SetProject(std::make_unique<TProject>(&quorima));
    TPage* page = quorima.Project()->PageContainer()->NewChild<TPage>(nullptr);
    int dialogs = 0;
    const auto cancel = [&](QPrintDialog& dialog) {
        ++dialogs;
        dialog.reject();
    };
    // A handler is set again before the second call, so that each print call meets its own cancel.
    WhenShown<QPrintDialog>(cancel);
    Windows.PrintPage(quorima, *page);
    WhenShown<QPrintDialog>(cancel);
    Windows.PrintPages(quorima, *quorima.Project()->PageContainer(), true, true);
    // Both print calls showed the dialog exactly once.
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(quorima.FormProgress(), nullptr); // nothing was started
}

} // namespace
