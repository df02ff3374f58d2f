#pragma once

#include <QString>
#include <optional>

#include "shell/FilterCriteria.h"

class QComboBox;
class TDataSetModel;

// The editors that the custom filter dialog and the filter builder share.

// A list of the operators in the current language, each item holding its operator; with
// WithNone a blank first item stands for no condition.
void FillOperatorBox(QComboBox& Box, bool WithNone);
// The operator of the box's current item; none for the blank item.
std::optional<TFilterOperator> ChosenOperator(const QComboBox& Box);
void ChooseOperator(QComboBox& Box, std::optional<TFilterOperator> Operator);

// A value box: the column's distinct values to choose from, any text to type, "<empty>" shown
// while it is empty. Refilling it for another column keeps the text typed.
void PrepareValueBox(QComboBox& Box);
void FillValueBox(QComboBox& Box, const TDataSetModel& Records, int Column);
// Marks a value that does not read as its column's type, with the grid's "Invalid value" as hint.
void ShowValueValidity(QComboBox& Box, bool Valid);
// Tells the user which condition's value is not valid, in a notice captioned Caption.
void ReportInvalidValue(const TFilterNode& Condition, const TDataSetModel& Records, const QString& Caption);

// A text of the tables without its accelerator marks, for window captions and hints.
QString WithoutAccelerators(const QString& Text);
