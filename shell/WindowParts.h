#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QDialog;
class QHBoxLayout;
class QPushButton;

// A new control on Parent under the object name that the translation and the tests find it by.
// Args are the control's own constructor arguments before the parent.
template <typename T, typename... A>
T* NewNamed(QWidget* Parent, const char* Name, A&&... Args)
{
    auto* control = new T(std::forward<A>(Args)..., Parent);
    control->setObjectName(QString::fromLatin1(Name));
    return control;
}

// ButtonOk and ButtonCancel on Parent, closing Dialog as accepted and rejected, right-aligned in
// the returned row.
QHBoxLayout* NewOkCancelRow(QDialog& Dialog, QWidget* Parent, QPushButton*& Ok, QPushButton*& Cancel);

// Runs an event handler's work: a failure it raises is shown in the program's error box instead
// of crossing the event loop.
void ReportFailures(const std::function<void()>& Action);
