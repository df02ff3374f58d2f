#pragma once

#include <QString>

class TField;
class TFieldVisualParams;

// The last editing key the table grid saw in its cell editor: the masked-input routines move the
// selection by it.
enum TControlInput { ciNone, ciBack, ciLeft, ciRight };

// The text of a cell editor and its selection: one character from SelStart on.
struct TMaskEditState {
    QString Text;
    int SelStart = 0;
};

// A key typed into a cell whose field has a date-time mask: digits (and blanks, as 0) fill the
// selected position, Backspace clears the position before it, Left and Right move; the text is
// kept fitted to the mask and one position stays selected. Other keys are dropped.
TMaskEditState InputDateTimeMaskKey(const TFieldVisualParams& Params, TMaskEditState State, QChar Key,
                                    TControlInput Input);
// A key typed into a cell whose field has a character mask: an alternative of the selected mask
// character takes its place, a blank or Backspace puts the mask character back, Left and Right
// move between the positions that are not fixed.
TMaskEditState InputStringMaskKey(const TFieldVisualParams& Params, TMaskEditState State, QChar Key,
                                  TControlInput Input);

// The value that an edit V of row Row is stored as: numbers that do not read as their type become
// "0", numbers outside Min and Max the bound, texts are padded or cut to the length range, a
// character field keeps the first character. Raises message row 46 for a bound that does not read
// as its type and message row 43 when a unique field already holds the result in another row.
QString CheckedCellValue(TField& Field, int Row, const QString& V);

// The other Boolean of a stored Boolean text ("-1" true, "0" false); raises EConvertError for a
// text that is no Boolean.
QString ToggledBooleanText(const QString& Text);
