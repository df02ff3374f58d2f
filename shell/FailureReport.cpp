#include "shell/FailureReport.h"

#include "model/Errors.h"
#include "model/QuorimaDialogs.h"

QString FailureText(const std::exception& Error)
{
    if (const auto* error = dynamic_cast<const EQuorimaError*>(&Error))
        return error->Message();
    return QString::fromUtf8(Error.what());
}

void ShowFailure(const QString& Text)
{
    TQuorimaDialogs::ShowError(Text);
}

void ReportFailure(const std::exception& Error)
{
    ShowFailure(FailureText(Error));
}
