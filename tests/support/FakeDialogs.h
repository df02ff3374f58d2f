#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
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

// The user of the corner dialog placing the one mark the finder missed where the other three say
// it is, the fourth corner of their parallelogram: mrOk, or mrCancel unless exactly one is missing.
inline int PlaceTheMissedMark(std::array<QPointF, 4>& Points, const std::array<bool, 4>& Placed)
{
    if (std::count(Placed.begin(), Placed.end(), false) != 1)
        return TModalWindows::mrCancel;
    const auto missed = size_t(std::find(Placed.begin(), Placed.end(), false) - Placed.begin());
    const auto at = [&](size_t i) { return Points[(missed + i) % 4]; };
    Points[missed] = at(1) + at(3) - at(2);
    return TModalWindows::mrOk;
}
