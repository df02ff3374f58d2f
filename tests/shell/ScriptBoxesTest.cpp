/*
 * Tests the message and input boxes that script code reaches through TShellModalWindows. Each test
 * gives WhenShown the actions to take on a dialog before making the call that opens it, then
 * checks the call's outcome after the dialog has been closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "shell/MessageDialog.h"
#include "shell/ShellModalWindows.h"
#include "support/QtApplication.h"
#include "support/WhenShown.h"

namespace {

// The platform's message and input boxes that the script globals alert, cin and the "Error" box
// open.
class ScriptBoxes : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }

    TShellModalWindows Windows;
};

TEST_F(ScriptBoxes, TheMessageBoxShowsTheTextWithOneButton)
{
    // Stays false if no message dialog appears, so the check after ShowMessage catches a box that
    // never opened.
    bool shown = false;
    WhenShown<TMessageDialog>([&](TMessageDialog& dialog) {
        shown = true;
        bool found = false;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            found = found || label->text() == QString::fromUtf8("Salam, dünya");
        EXPECT_TRUE(found);
        // Exactly one button; clicking it is what closes the box.
        ASSERT_EQ(dialog.PushButtons().size(), 1u);
        QTest::mouseClick(dialog.PushButtons()[0], Qt::LeftButton);
    });
    Windows.ShowMessage(QString::fromUtf8("Salam, dünya"));
    EXPECT_TRUE(shown);
}

TEST_F(ScriptBoxes, TheInputBoxGivesTheTypedTextOrTheDefaultWhenCancelled)
{
    WhenShown<QInputDialog>([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Caption");
        EXPECT_EQ(dialog.labelText(), "Prompt");
        EXPECT_EQ(dialog.textValue(), "default");
        dialog.setTextValue("typed");
        dialog.accept();
    });
    EXPECT_EQ(Windows.InputBox("Caption", "Prompt", "default"), "typed");
    // The second round types a text and then rejects the dialog, so InputBox must return its
    // default, "default", instead of "typed".
    WhenShown<QInputDialog>([](QInputDialog& dialog) {
        dialog.setTextValue("typed");
        dialog.reject();
    });
    EXPECT_EQ(Windows.InputBox("Caption", "Prompt", "default"), "default");
}

} // namespace
