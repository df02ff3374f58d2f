#pragma once

// Qt's own windows and texts (the file, print and colour dialogs, the standard buttons, the edit
// menus of text fields, the names of keys) speak the language of the run: Russian and Turkish
// through Qt's translations as Debian ships them (qt6-translations-l10n), Azerbaijani through the
// program's own table of those texts (resources/translations/qt_az.tsv), and the few texts that
// Qt's Russian and Turkish lack or that the program words otherwise ("ОК") through
// resources/translations/qt_ru.tsv and qt_tr.tsv.

// Installs the translation of Language, replacing the one installed before; English needs none.
// False when the translation could not be loaded: Qt's texts then stay English.
bool InstallQtTranslation(int Language);
