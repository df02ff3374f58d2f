#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "shell/InstanceBeacon.h"

class QComboBox;
class QLabel;
class QPushButton;
class TFormMain;
class TQuorimaRegistry;

// The start window: the language of the run is chosen here, the settings store lives here for the
// whole run, and a project path given on the command line waits here for the main window. Ok
// opens the main window, which hides this one for good; Cancel ends the program.
class TFormEnter : public QWidget {
    Q_OBJECT

public:
    // Arguments: the command line without the program.
    explicit TFormEnter(const QStringList& Arguments);
    ~TFormEnter() override;

    QLabel* ImageLogo;
    QLabel* LabelProgramName;
    QLabel* LabelSite;
    QComboBox* ComboBoxExLanguage;
    QWidget* PanelBottom;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    // The main window's two side panels exist (written only by the main window).
    bool CreatedStructure = false;
    // The one settings store of the run.
    TQuorimaRegistry& QuorimaRegistry() const { return *fQuorimaRegistry; }
    // The socket under which other copies find the project this copy has open.
    TInstanceBeacon Beacon;

    // The project path of the command line until the main window takes it.
    const QString& ShellStr() const { return fShellStr; }
    QString TakeShellStr() { return std::exchange(fShellStr, QString()); }

    TFormMain* FormMain() const { return fFormMain.get(); }

    // The arguments joined by single blanks; a path to open when it ends in ".zentavio" or
    // ".ZENTAVIO" exactly.
    static QString JoinArguments(const QStringList& Arguments);
    static bool IsProjectPath(const QString& Path);
    // Path as it names a file from the current folder, absolute and without "." or "..".
    static QString AbsolutePath(const QString& Path);

    // The program's version: the major number in the high 16 bits, the minor in the low ones.
    static uint32_t GetVersion();

    void ComboBoxExLanguageSelect();
    void ButtonOkClick();
    void ButtonCancelClick();
    void LabelSiteClick();

    // Another copy was started with the project that this one has open: the main window (this
    // one before Ok) comes back as it was before it was minimised, in front.
    void ComeToFront();

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QStringList fArguments;
    QString fShellStr;
    std::unique_ptr<TQuorimaRegistry> fQuorimaRegistry;
    // Declared after the store: the main window goes first.
    std::unique_ptr<TFormMain> fFormMain;
};
