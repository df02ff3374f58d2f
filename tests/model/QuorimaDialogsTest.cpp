/*
 * Tests the dialog helpers against a fake that records each request. Confirm asks a yes/no
 * confirmation with button captions in the current language and returns true only for a yes
 * answer. Inform and ShowError offer one OK button.
 */
#include <gtest/gtest.h>

#include "model/QuorimaDialogs.h"
#include "model/TextTables.h"
#include "support/FakeDialogs.h"
#include "support/LanguageScope.h"

TEST(QuorimaDialogs, ConfirmAsksYesOrNoInTheCurrentLanguage)
{
    TLanguageScope russian(lgRussian);
    TFakeDialogs dialogs;
    // Two answers are queued, so the third Confirm gets none.
    dialogs.Answers = {TModalWindows::mrYes, TModalWindows::mrNo};
    EXPECT_TRUE(TQuorimaDialogs::Confirm("Delete?"));
    EXPECT_FALSE(TQuorimaDialogs::Confirm("Delete?"));
    EXPECT_FALSE(TQuorimaDialogs::Confirm("Delete?")); // closed without an answer
    ASSERT_EQ(dialogs.Asked.size(), 3u);
    const auto& asked = dialogs.Asked.front();
    EXPECT_EQ(asked.Msg, "Delete?");
    EXPECT_EQ(asked.DlgType, mtConfirmation);
    EXPECT_EQ(asked.Buttons, mbYesNo);
    EXPECT_EQ(asked.Caption, QStringList({QString::fromUtf8("Да"), QString::fromUtf8("Нет")}));
    EXPECT_EQ(asked.DlgCaption, "Quorima");
    EXPECT_FALSE(asked.Center);
}

TEST(QuorimaDialogs, NoticesOfferOneOkButton)
{
    TFakeDialogs dialogs;
    TQuorimaDialogs::Inform("Uploaded", mtInformation, "Quorima");
    TQuorimaDialogs::ShowError("Error in script");
    ASSERT_EQ(dialogs.Asked.size(), 2u);
    EXPECT_EQ(dialogs.Asked[0].Buttons, mbOKOnly);
    EXPECT_EQ(dialogs.Asked[0].Caption, QStringList{CaptionText(24)});
    EXPECT_EQ(dialogs.Asked[1].DlgType, mtError);
    // ShowError was given no caption yet shows a fixed one.
    EXPECT_EQ(dialogs.Asked[1].DlgCaption, "Zentavio");
}
