#pragma once

#include <QString>

#include <functional>

class QWidget;

// The questions and notices of the scan window, the ZWF editor and the page window: a standard
// message box with the program's window caption and the button texts of the caption table in the
// current language. The windows hold these as replaceable functions, so tests answer for the user.

// A confirmation with Yes and No under the caption "Quorima"; true on Yes. Closing the box
// otherwise is a No.
bool AskYesNo(QWidget* Parent, const QString& Text);
// An information notice with one OK button under Caption.
void ShowNotice(QWidget* Parent, const QString& Text, const QString& Caption);
// A failure, with one OK button under the caption "Zentavio".
void ShowFailure(QWidget* Parent, const QString& Text);

// Runs Action inside an event handler: a failure it raises goes to Report as text instead of
// crossing the event loop.
void ReportFailures(const std::function<void()>& Action, const std::function<void(const QString&)>& Report);
