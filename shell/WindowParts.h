#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>

class QDialog;
class QHBoxLayout;
class QPushButton;
class TImageList;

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

// A tool button of a window's top panel: 34 x 34 without caption, showing picture Image of Images
// with ToolTip, never pressed by the Enter key.
QPushButton* NewToolButton(QWidget* Panel, const char* Name, const TImageList& Images, int Image,
                           const QString& ToolTip);
// Lays out the tool buttons of a top panel: Tools from the left, a press of each calling Click with
// the index of the picture it shows (its tag), and Last at the right end calling LastClick.
void LayOutToolRow(QWidget* Panel, std::initializer_list<QPushButton*> Tools, const std::function<void(int)>& Click,
                   QPushButton* Last, const std::function<void()>& LastClick);
