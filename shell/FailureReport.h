#pragma once

#include <QString>
#include <exception>

// Handlers of the windows catch what their work raises and show it here, so that no exception
// crosses Qt's event loop: the message of the program's own errors, the text of any other.
QString FailureText(const std::exception& Error);
// The error notice of the message dialogs with Text.
void ShowFailure(const QString& Text);
void ReportFailure(const std::exception& Error);

// Runs Work and reports what it raises: the body of every button handler.
template <typename TWork>
void RunReported(TWork&& Work)
{
    try {
        Work();
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
}
