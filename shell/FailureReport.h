#pragma once

#include <QString>
#include <exception>

// Handlers of the windows catch what their work raises and show it here, so that no exception
// crosses Qt's event loop: the message of the program's own errors, the text of any other.
QString FailureText(const std::exception& Error);
// The error notice of the message dialogs with Text.
void ShowFailure(const QString& Text);
void ReportFailure(const std::exception& Error);
