#include "scripting/ScriptWrites.h"

#include "model/Errors.h"
#include "model/FilePlace.h"
#include "model/ModalWindows.h"
#include "model/Quorima.h"
#include "model/ShownText.h"
#include "model/TextTables.h"
#include "scripting/QuorimaLua.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

constexpr int kWantsToWrite = 460;        // one row per TScriptWrites::TWhat, in its order
constexpr int kOutsideTheAllowedPlaces = 465;
constexpr int kWriteRefused = 466;

// The places a write under Name reaches: where the name stands (a delete or a rename changes
// that) and, when it is a link, the place at the end of its links (opening the file for writing
// changes that), both as the kernel resolves them.
QStringList PlacesOf(const QString& Name)
{
    QStringList places{ReachFilePlace(Name, false).Path};
    if (const QString reached = ReachFilePlace(Name, true).Path; reached != places.first())
        places << reached;
    return places;
}

bool IsWithin(const QString& Place, const QString& Folder)
{
    if (Folder.isEmpty())
        return false;
    return Place == Folder || Place.startsWith(Folder.endsWith(u'/') ? Folder : Folder + u'/');
}

// A chosen file, or the same name with an extension added ("results" chosen, "results.csv" written).
bool IsChosenFile(const QString& Place, const QString& File)
{
    if (Place == File)
        return true;
    if (!Place.startsWith(File + u'.'))
        return false;
    const QStringView extension = QStringView(Place).mid(File.size() + 1);
    return !extension.isEmpty() && !extension.contains(u'/');
}

// The folder of a place as a folder of the rule: resolved, itself included.
QString FolderPlace(const QString& Folder)
{
    return Folder.isEmpty() ? QString() : ReachFilePlace(Folder, true).Path;
}

// The project's folder or the scan folder as a folder the script writes freely: not when it is the
// user's home or a folder above it (a project saved in the home would otherwise hand over every
// file of the user's).
QString GrantedFolder(const QString& Folder)
{
    const QString place = FolderPlace(Folder);
    if (place.isEmpty() || place == u"/" || IsWithin(FolderPlace(QDir::homePath()), place))
        return {};
    return place;
}

} // namespace

class TScriptWrites::TState {
public:
    void SetFolders(QStringList Folders)
    {
        std::lock_guard lock(fMutex);
        fFolders = std::move(Folders);
    }
    void AddChosen(const QString& Path)
    {
        const QString place = PlacesOf(Path).last();
        std::lock_guard lock(fMutex);
        (QFileInfo(place).isDir() ? fChosenFolders : fChosenFiles) << place;
    }

    // On the window's thread.
    bool Decide(const QString& Place, TWhat What)
    {
        {
            std::lock_guard lock(fMutex);
            if (std::optional<bool> known = KnownLocked(Place))
                return *known;
        }
        const bool allowed = Ask(Place, What);
        std::lock_guard lock(fMutex);
        fDecided.insert(Place, allowed);
        return allowed;
    }

    // On any other thread.
    bool DecideElsewhere(const QString& Place, TWhat What)
    {
        std::unique_lock lock(fMutex);
        std::optional<bool> known = KnownLocked(Place);
        if (!known && fClosed)
            known = false;
        if (known) {
            if (!*known)
                fRefusedElsewhere = Place;
            return *known;
        }
        auto question = std::make_shared<TQuestion>(TQuestion{Place, What, std::nullopt});
        fQuestions.push_back(question);
        fAnswered.wait(lock, [&] { return question->Answer.has_value(); });
        if (!*question->Answer)
            fRefusedElsewhere = Place;
        return *question->Answer;
    }

    QString TakeRefusedElsewhere()
    {
        std::lock_guard lock(fMutex);
        return std::exchange(fRefusedElsewhere, QString());
    }

    void Serve(bool Stopping)
    {
        std::unique_lock lock(fMutex);
        if (Stopping)
            fClosed = true;
        while (!fQuestions.empty()) {
            const std::shared_ptr<TQuestion> question = fQuestions.front();
            fQuestions.pop_front();
            std::optional<bool> answer = KnownLocked(question->Place);
            if (!answer && fClosed) {
                answer = false;
            } else if (!answer) {
                lock.unlock();
                answer = Ask(question->Place, question->What);
                lock.lock();
                fDecided.insert(question->Place, *answer);
            }
            question->Answer = answer;
            fAnswered.notify_all();
        }
    }

private:
    struct TQuestion {
        QString Place;
        TWhat What;
        std::optional<bool> Answer;
    };

    std::optional<bool> KnownLocked(const QString& Place) const
    {
        for (const QString& folder : fFolders + fChosenFolders)
            if (IsWithin(Place, folder))
                return true;
        for (const QString& file : fChosenFiles)
            if (IsChosenFile(Place, file))
                return true;
        if (const auto decided = fDecided.constFind(Place); decided != fDecided.cend())
            return *decided;
        return std::nullopt;
    }

    static bool Ask(const QString& Place, TWhat What)
    {
        return ModalWindows().AllowScriptWrite(Place, FormatText(MessageText(kWantsToWrite + int(What)), {VisibleCharacters(Place)}),
                                               MessageText(kOutsideTheAllowedPlaces));
    }

    std::mutex fMutex;
    std::condition_variable fAnswered;
    QStringList fFolders;
    QStringList fChosenFolders;
    QStringList fChosenFiles;
    QHash<QString, bool> fDecided;
    std::deque<std::shared_ptr<TQuestion>> fQuestions;
    bool fClosed = false;
    QString fRefusedElsewhere;
};

TScriptWrites::TScriptWrites() : fState(std::make_shared<TState>()) {}

TScriptWrites::~TScriptWrites()
{
    fState->Serve(true);
}

TScriptWrites& TScriptWrites::Of(TQuorimaLua& Host)
{
    TScriptWrites& writes = Host.RunResource<TScriptWrites>();
    QStringList folders{FolderPlace(TemporaryFolder())};
    if (const TQuorima* quorima = Host.Quorima()) {
        if (!quorima->FullFileName().isEmpty())
            folders << GrantedFolder(QFileInfo(quorima->FullFileName()).absolutePath());
        folders << GrantedFolder(quorima->ScanFolderLocation());
    }
    folders.removeAll(QString());
    writes.fState->SetFolders(folders);
    return writes;
}

QString TScriptWrites::TemporaryFolder()
{
    static std::mutex mutex;
    static std::unique_ptr<QTemporaryDir> folder;
    std::lock_guard lock(mutex);
    // Made anew when the system's temporary folder lost it (or it could not be made before).
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zentavio-XXXXXX"));
    return folder->isValid() ? folder->path() : QString();
}

void TScriptWrites::Check(const QString& FileName, TWhat What)
{
    if (FileName.isEmpty())
        return; // names no file: the function fails on its own, writing nothing
    for (const QString& place : PlacesOf(FileName))
        if (!fState->Decide(place, What))
            throw EQuorimaError::FromMessageRow(kWriteRefused, {place});
}

void TScriptWrites::Chosen(const QString& Path)
{
    if (!Path.isEmpty())
        fState->AddChosen(Path);
}

std::function<bool(const QString&, TScriptWrites::TWhat)> TScriptWrites::MayWriteFile() const
{
    return [State = fState](const QString& FileName, TWhat What) {
        for (const QString& place : PlacesOf(FileName))
            if (!State->DecideElsewhere(place, What))
                return false;
        return true;
    };
}

void TScriptWrites::Serve(bool Stopping)
{
    fState->Serve(Stopping);
}

void TScriptWrites::RaiseRefused()
{
    if (const QString place = fState->TakeRefusedElsewhere(); !place.isEmpty())
        throw EQuorimaError::FromMessageRow(kWriteRefused, {place});
}
