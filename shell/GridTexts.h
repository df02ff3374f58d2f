#pragma once

#include <QString>

// Texts that every table grid of the program shows: the empty-view text, the group panel's hint
// and the texts of the filter builder and the custom filter dialog. They start in the grid's own
// English wording; translating the main window replaces them, for every grid of the rest of the
// run, with caption rows in the language of that moment.
enum class TGridText {
    NoDataToDisplay,
    GroupByBoxHint,
    AddCondition,
    AddGroup,
    OperatorAnd,
    OperatorNotAnd,
    OperatorNotOr,
    OperatorOr,
    ClearAll,
    Apply,
    Cancel,
    Ok,
    Open,
    OpenHint,
    SaveAs,
    SaveAsHint,
    FilterBuilderCaption,
    FilterFileExtension,
    FilterFileFilter,
    FilterDefaultFileName,
    OpenDialogCaption,
    SaveDialogCaption,
    EmptyValue,
    InvalidValue,
    CannotBuildFilter,
    AddConditionHint,
    GroupConditionsHint,
    RemoveRow,
    FilterCaption,
    RootNode,
    CustomFilterCaption,
    AnyCharactersHint,
    CustomFilterAnd,
    CustomFilterOr,
    ShowRowsWhere,
    AnySingleCharacterHint,
    Use,
    // The two hints of the custom filter as whole sentences, "%s" standing for the wildcard: the
    // three parts above cannot be joined in the word order of every language.
    UseForAnySingleCharacter,
    UseForAnyCharacters,
    Count
};

QString GridText(TGridText text);

// Replaces every grid text with its caption row in the current language.
void TranslateGridTexts();
