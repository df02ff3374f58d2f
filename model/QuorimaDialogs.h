#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The kinds of message dialog; the icon follows the kind.
enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons a message dialog can offer, in the order in which the dialog shows them.
enum TMsgDlgBtn : uint8_t {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
constexpr int MsgDlgBtnCount = mbClose + 1;

// A set of buttons: button b is bit b.
using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn Button) { return TMsgDlgButtons(1u << Button); }
constexpr TMsgDlgButtons mbYesNo = MsgDlgButton(mbYes) | MsgDlgButton(mbNo);
constexpr TMsgDlgButtons mbOKOnly = MsgDlgButton(mbOK);

// The result a button closes the dialog with (the values of TModalWindows::TModalResult). Help
// has none: it does not close the dialog.
int ModalResultOfButton(TMsgDlgBtn Button);

// The message dialogs of the program's windows and of the script engine. The texts come from the
// callers, who take them from the text tables in the current language. The dialogs are opened
// through the installed modal windows (model/ModalWindows.h): headless, or in tests with a fake,
// nothing is shown and the dialog answers as if it had been cancelled (mrCancel; 0 for the text box).
class TQuorimaDialogs {
public:
    // Shows Msg modally with the buttons of the set; Caption[k] labels the k-th offered button in
    // button order (missing strings leave the standard captions, surplus ones are ignored).
    // _center: centred on the screen rather than on the active window. Returns the modal result
    // of the button pressed, or mrCancel when the dialog was closed otherwise.
    static int QuorimaDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons button,
                             const QStringList& Caption, const QString& DlgCaption, bool _center);
    // Shows Text in a one-line box of a small modal window captioned Caption; always 0.
    static int QuorimaShowText(const QString& Caption, const QString& Text);

    // The program's question: a confirmation under "Quorima" with Yes and No captioned in the
    // current language. True only when the user pressed Yes.
    static bool Confirm(const QString& Msg);
    // A notice with one OK button captioned in the current language.
    static void Inform(const QString& Msg, TMsgDlgType DlgType, const QString& DlgCaption);
    // What a handler shows for a failure it caught: an error notice under the product's name.
    static void ShowError(const QString& Msg);
};
