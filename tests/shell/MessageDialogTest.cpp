/*
 * Tests the message and text dialogs that TQuorimaDialogs opens through the installed
 * modal-windows object. Each test registers a WhenShown handler for the expected window before
 * calling the dialog function, because the call is modal and returns only once the window closes.
 * The handler checks the shown buttons, title or edit, then answers by clicking, pressing Escape
 * or closing. The test then checks the value the call returned. The fixture installs a
 * TShellModalWindows for each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "model/ModalWindows.h"
#include "model/QuorimaDialogs.h"
#include "model/TextTables.h"
#include "shell/MessageDialog.h"
#include "shell/ShellModalWindows.h"
#include "support/LanguageScope.h"
#include "support/QtApplication.h"
#include "support/WhenShown.h"

namespace {

class MessageDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        // The dialog functions open their windows through this object; TearDown clears it so the
        // pointer never outlives the fixture's member.
        SetModalWindows(&Windows);
    }
    void TearDown() override { SetModalWindows(nullptr); }

    // Captions in the order PushButtons returns them, which is the order the cases compare
    // against.
    static QStringList ButtonTexts(const TMessageDialog& Dialog)
    {
        QStringList texts;
        for (const QPushButton* button : Dialog.PushButtons())
            texts << button->text();
        return texts;
    }

    TShellModalWindows Windows;
};

} // namespace

TEST_F(MessageDialogs, YesAndNoCarryTheCallersCaptionsAndAnswerWithTheirResults)
{
    TLanguageScope azerbaijani(lgAzerbaijani);
    for (const bool yes : {true, false}) {
        WhenShown<TMessageDialog>([yes](TMessageDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Quorima");
            ASSERT_EQ(dialog.PushButtons().size(), 2u);
            EXPECT_EQ(dialog.PushButtons()[0]->text(), QString::fromUtf8("Bəli"));
            EXPECT_EQ(dialog.PushButtons()[1]->text(), "Yox");
            EXPECT_TRUE(dialog.PushButtons()[0]->isDefault()); // no OK offered: Yes is the default
            QTest::mouseClick(dialog.PushButtons()[yes ? 0 : 1], Qt::LeftButton);
        });
        // The two captions passed must label Yes and No in that order, replacing their standard
        // texts.
        EXPECT_EQ(TQuorimaDialogs::QuorimaDialog("Delete?", mtConfirmation, mbYesNo,
                                                 {CaptionText(44), CaptionText(45)}, "Quorima", false),
                  yes ? TModalWindows::mrYes : TModalWindows::mrNo);
    }
}

TEST_F(MessageDialogs, CaptionsLabelTheOfferedButtonsInButtonOrder)
{
    struct TCase {
        TMsgDlgButtons Buttons;
        QStringList Caption;
        QStringList Shown;
    };
    const TCase cases[] = {
        {mbOKOnly, {}, {"OK"}},                         // no strings: the standard caption
        {mbOKOnly, {"Tamam", "Surplus"}, {"Tamam"}},    // surplus strings are ignored
        {MsgDlgButton(mbCancel) | MsgDlgButton(mbYes) | MsgDlgButton(mbNo), {"1", "2"}, {"1", "2", "Cancel"}},
    };
    for (const TCase& c : cases) {
        QStringList shown;
        WhenShown<TMessageDialog>([&shown](TMessageDialog& dialog) {
            shown = ButtonTexts(dialog);
            dialog.PushButtons().front()->click();
        });
        TQuorimaDialogs::QuorimaDialog("Message", mtInformation, c.Buttons, c.Caption, "Zentavio", false);
        EXPECT_EQ(shown, c.Shown) << c.Caption.join(',').toStdString();
    }
}

TEST_F(MessageDialogs, EveryButtonClosesWithItsResultExceptHelp)
{
    // One bit for each button: the low MsgDlgBtnCount bits all set, so every button is offered.
    const TMsgDlgButtons all = TMsgDlgButtons((1u << MsgDlgBtnCount) - 1);
    // The result each button returns, indexed by the button's position; the entry at mbHelp is
    // never checked because that button is skipped.
    const int expected[MsgDlgBtnCount] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0, 11};
    for (int b = 0; b < MsgDlgBtnCount; ++b) {
        if (b == mbHelp)
            continue;
        WhenShown<TMessageDialog>([b](TMessageDialog& dialog) {
            ASSERT_EQ(dialog.PushButtons().size(), size_t(MsgDlgBtnCount));
            EXPECT_TRUE(dialog.PushButtons()[mbOK]->isDefault());
            dialog.PushButtons()[mbHelp]->click(); // there is no help: the dialog stays
            EXPECT_TRUE(dialog.isVisible());
            dialog.PushButtons()[size_t(b)]->click();
        });
        // The last argument alternates with b so both of its values run; the expected result does
        // not depend on it.
        EXPECT_EQ(TQuorimaDialogs::QuorimaDialog("All", mtWarning, all, {}, "Quorima", b % 2 == 0), expected[b]) << b;
    }
}

TEST_F(MessageDialogs, EscapeAndTheCloseBoxAnswerCancel)
{
    for (const bool escape : {true, false}) {
        WhenShown<TMessageDialog>([escape](TMessageDialog& dialog) {
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
        });
        EXPECT_EQ(TQuorimaDialogs::QuorimaDialog("Continue?", mtConfirmation, mbYesNo, {}, "Quorima", false),
                  TModalWindows::mrCancel);
    }
}

TEST_F(MessageDialogs, ShowTextKeepsItsSizeAndDiscardsEdits)
{
    // 403 characters, checked whole in the edit, so the text is not cut at this length.
    const QString text = QString(400, u'x') + "end";
    WhenShown<TFormShowText>([&text](TFormShowText& window) {
        EXPECT_EQ(window.windowTitle(), "Identifier");
        EXPECT_EQ(window.size(), QSize(720, 76));
        EXPECT_EQ(window.Edit->text(), text);
        EXPECT_EQ(window.Edit->font().pointSize(), 10);
        window.Edit->setText("typed");
        window.close();
    });
    // Zero even though the handler typed over the text: what the user edits is not returned.
    EXPECT_EQ(TQuorimaDialogs::QuorimaShowText("Identifier", text), 0);
}

TEST_F(MessageDialogs, HeadlessDialogsAnswerAsCancelled)
{
    // With no modal-windows object, every call answers as cancelled without opening any window.
    SetModalWindows(nullptr);
    EXPECT_EQ(TQuorimaDialogs::QuorimaDialog("Q", mtConfirmation, mbYesNo, {}, "Quorima", false),
              TModalWindows::mrCancel);
    EXPECT_EQ(TQuorimaDialogs::QuorimaShowText("C", "T"), 0);
    EXPECT_FALSE(TQuorimaDialogs::Confirm("Q"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
