#pragma once

#include <QString>

#include <functional>
#include <span>
#include <vector>

class QWidget;

// Windows take their texts from the caption table when they are created: the opener calls
// TranslateForm right after creating a window and before showing it. The controls of a window
// are found by their object names (ButtonOk, ActionOpen, ...), so a window only needs the names
// its translation lists.

// One step of a window's translation, e.g. "the child ButtonOk gets caption row 24".
using TTranslationStep = std::function<void(QWidget& form)>;

struct TFormTranslation {
    // A window matches when its class is this class or derives from it (Q_OBJECT classes).
    const char* className;
    std::vector<TTranslationStep> steps;
};

// The steps, each reading its caption row in the language in force when it runs.
TTranslationStep CaptionStep(int row);
// The window caption is the caption row filled into pattern ("%s (zwf)").
TTranslationStep FormattedCaptionStep(const QString& pattern, int row);
// The text of a named button, label, action or check box, or the title of a group box or menu.
TTranslationStep TextStep(const char* name, int row);
// The first item of the window's menu bar.
TTranslationStep FirstMenuStep(int row);
// The horizontal header of a column of a named item view.
TTranslationStep ColumnTitleStep(const char* name, int column, int row);
// The text a named combo box shows while nothing is chosen.
TTranslationStep EmptySelectionStep(const char* name, int row);
// The texts of every table grid (see GridTexts.h).
TTranslationStep GridTextsStep();
// The menus of the window's menu bar and their items get keyboard mnemonics (see WithMnemonic).
TTranslationStep MenuMnemonicsStep();
// The empty main window's hint: caption row filled with the File menu, its Open item and Open's
// shortcut, as the menu shows them.
TTranslationStep OpenHintStep(int row);

// Text with a mnemonic: before its first letter that taken (the lower-case mnemonics of the
// text's neighbours) does not hold yet, which is added to taken. A text with a mnemonic of its own,
// or without a free letter, stays as it is.
QString WithMnemonic(const QString& text, QString& taken);

// The windows that the program translates, in the order they are tested.
std::span<const TFormTranslation> FormTranslations();

void ApplyFormTranslation(QWidget& form, const TFormTranslation& translation);

// Sets the texts of one window in the current language with the first entry of translations
// whose class the window has. A window of a class without entry, or no window, is left as it is.
void TranslateForm(QWidget* form, std::span<const TFormTranslation> translations);
void TranslateForm(QWidget* form);
