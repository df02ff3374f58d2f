#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <utility>
#include <vector>

#include "model/ModalWindows.h"

// Stands in for the shell's message dialogs in headless tests: installed for its lifetime, it
// records every dialog asked and answers from a queue (mrCancel once the queue is used up).
// Tests that fake further windows derive from it.
class TFakeDialogs : public TModalWindows {
public:
    TFakeDialogs() { SetModalWindows(this); }
    ~TFakeDialogs() override { SetModalWindows(nullptr); }
    TFakeDialogs(const TFakeDialogs&) = delete;
    TFakeDialogs& operator=(const TFakeDialogs&) = delete;

    struct TAsked {
        QString Msg;
        TMsgDlgType DlgType;
        TMsgDlgButtons Buttons;
        QStringList Caption;
        QString DlgCaption;
        bool Center;
    };

    std::vector<TAsked> Asked;
    std::deque<int> Answers;
    // Caption and text of every one-line text box shown.
    std::vector<std::pair<QString, QString>> ShownTexts;

    int QuorimaDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons button, const QStringList& Caption,
                      const QString& DlgCaption, bool _center) override
    {
        Asked.push_back({Msg, DlgType, button, Caption, DlgCaption, _center});
        if (Answers.empty())
            return mrCancel;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    int QuorimaShowText(const QString& Caption, const QString& Text) override
    {
        ShownTexts.emplace_back(Caption, Text);
        return 0;
    }
};
