#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "model/QuorimaDialogs.h"

class QLineEdit;
class QVBoxLayout;
class QPushButton;

// The standard message dialog: an icon of its kind, the message, and the offered buttons from
// left to right in button order. Each button closes it with its modal result; Escape and the
// close box close it with mrCancel.
class TMessageDialog : public QDialog {
    Q_OBJECT

public:
    TMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, QWidget* Owner = nullptr);

    // Shown for one call and destroyed when it has closed (see TQuorimaDialogs::QuorimaDialog).
    static int Execute(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons button, const QStringList& Caption,
                       const QString& DlgCaption, bool _center);

    // The push buttons in the order they were created, which is button order.
    const std::vector<QPushButton*>& PushButtons() const { return fPushButtons; }
    // Caption[k] becomes the text of the k-th push button; further buttons keep their texts.
    void SetButtonCaptions(const QStringList& Caption);
    // A short text under the message, shown whole however long the message is (a warning the
    // message must not push out of sight).
    void AddNote(const QString& Note);
    // The window caption; the dialog is made wide enough for its title bar to show it whole.
    void SetCaption(const QString& DlgCaption);

    void reject() override;

private:
    QPushButton* AddButton(TMsgDlgBtn Button);

    std::vector<QPushButton*> fPushButtons;
    QVBoxLayout* fText = nullptr; // the message and the notes under it
};

// The one-line text box: a small modal window whose edit shows the text so that the user can
// select and copy it; whatever is typed into it is discarded.
class TFormShowText : public QDialog {
    Q_OBJECT

public:
    TFormShowText(const QString& Caption, const QString& Text);

    static int Execute(const QString& Caption, const QString& Text);

    QLineEdit* Edit;
};

// Places a window without owner centred on the application's active window (the screen when
// there is none). Windows the program creates without owner are placed this way before showing.
void CenterOnMainForm(QWidget& Window);
