#pragma once

#include <QMessageBox>
#include <QString>

class QFileDialog;

// The user of a file dialog: waits until the dialog lists its folder, types Name into the name
// box key by key, closes the list of completions the box offers, and presses Enter. A question
// whether to replace a file, asked meanwhile, is answered with Answer and its text kept in Asked
// (left as it was when none is asked). A dialog still open after that (the user refused to
// replace) is left with Escape.
void TypeFileName(QFileDialog& Dialog, const QString& Name, QMessageBox::StandardButton Answer, QString& Asked);
