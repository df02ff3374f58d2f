#pragma once

#include <QString>
#include <functional>
#include <memory>

class TQuorimaLua;

// What a script run may change among the user's files. Projects travel between colleagues, and
// one button of a received project must not overwrite ~/.bashrc. A script creates, replaces,
// renames and deletes files without a question in the project's folder and below and in the scan
// folder (neither of them when it is the user's home or a folder above it), in the program's own
// temporary folder (TemporaryFolder), and where the user chose a file to save to or a folder in
// one of the script's file dialogs during the run (a chosen file also with an extension added, as
// the exports add theirs; a file chosen to be opened is for reading). Anywhere else the user is
// asked, once per place in a run, in a window that names the place and what the script does;
// refused, the function writes nothing and the run ends with a message naming the place.
//
// Places are compared as the kernel reaches them (model/FilePlace.h, the resolver the program's
// saves use too): the name's own place, and the place at the end of its links, also a link at the
// end of the name (a project can ship a link to a file of the user's).
class TScriptWrites {
public:
    // What the script does to the file; the question names it.
    enum TWhat { wWrite, wDelete, wMoveAway, wMoveOnto, wDatabase };

    TScriptWrites();
    // Refuses every question still waiting (see MayWriteFile).
    ~TScriptWrites();
    TScriptWrites(const TScriptWrites&) = delete;
    TScriptWrites& operator=(const TScriptWrites&) = delete;

    // The run's writes, its places taken from the host's application object as they are now.
    static TScriptWrites& Of(TQuorimaLua& Host);

    // On the window's thread, before the script's function writes: returns when the write may go
    // ahead, asking the user where needed; raises EQuorimaError naming the place otherwise.
    void Check(const QString& FileName, TWhat What);
    // The user chose Path (a file to save to, or a folder) in a file dialog of the script.
    void Chosen(const QString& Path);

    // The program's private temporary folder for this session, where scripts write without a
    // question: made on first use (only the user may enter it) below the system's temporary
    // folder, where other programs and users keep their files, and removed when the program ends.
    // Empty when it cannot be made.
    static QString TemporaryFolder();

    // For work on another thread (a database's thread), which cannot open a window: a check that
    // answers at once where no question is needed, and otherwise waits until the window's thread
    // has asked the user (Serve). Callable on any thread, also after the run has gone (then a
    // question is refused at once).
    std::function<bool(const QString& FileName, TWhat What)> MayWriteFile() const;
    // On the window's thread, while it waits for such work: asks the questions that wait; with
    // Stopping, refuses them and every later one instead.
    void Serve(bool Stopping);
    // On the window's thread, once such work has failed: raises EQuorimaError naming the place
    // that was refused to it, if one was since the last call.
    void RaiseRefused();

private:
    class TState;
    std::shared_ptr<TState> fState;
};
