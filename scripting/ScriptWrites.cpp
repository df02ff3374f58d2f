#include "scripting/ScriptWrites.h"

#include "model/Errors.h"
#include "model/ModalWindows.h"
#include "model/Quorima.h"
#include "model/TextTables.h"
#include "scripting/QuorimaLua.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace {

constexpr int kWantsToWrite = 460;        // one row per TScriptWrites::TWhat, in its order
constexpr int kOutsideTheAllowedPlaces = 465;
constexpr int kWriteRefused = 466;

// More links in a row than the system follows (ELOOP) reach nothing a write could change.
constexpr int kMostLinks = 40;

// Name with every existing folder on its way resolved (links, "." and ".."); what does not exist
// yet is taken as written below the deepest folder that does. The end of the name stays as it
// is, also when it is a link.
QString PlaceOf(const QString& Name)
{
    const QString absolute = QDir::current().absoluteFilePath(Name);
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString resolved = QStringLiteral("/");
    const auto below = [&](const QString& Part) {
        return resolved.endsWith(u'/') ? resolved + Part : resolved + u'/' + Part;
    };
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == u".")
            continue;
        if (part == u"..") {
            resolved = QFileInfo(resolved).path();
            continue;
        }
        const QString next = below(part);
        const QString canonical = QFileInfo(next).canonicalFilePath();
        resolved = canonical.isEmpty() ? next : canonical;
    }
    if (parts.isEmpty())
        return resolved;
    const QString& last = parts.last();
    if (last == u".")
        return resolved;
    if (last == u"..")
        return QFileInfo(resolved).path();
    return below(last);
}

// The places a write under Name reaches: where the name stands and, when it is a link, every
// place the link leads to (the system follows it when it opens the file).
QStringList PlacesOf(const QString& Name)
{
    QStringList places{PlaceOf(Name)};
    for (int links = 0; links < kMostLinks; ++links) {
        const QFileInfo info(places.last());
        if (!info.isSymLink())
            break;
        places << PlaceOf(info.symLinkTarget());
    }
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
    return Folder.isEmpty() ? QString() : PlacesOf(Folder).last();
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
        const QString question = FormatText(MessageText(kWantsToWrite + int(What)), {Place}) + QStringLiteral("\n\n") +
                                 MessageText(kOutsideTheAllowedPlaces);
        return ModalWindows().AllowScriptWrite(Place, question);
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
    QStringList folders{FolderPlace(QDir::tempPath())};
    if (const TQuorima* quorima = Host.Quorima()) {
        if (!quorima->FullFileName().isEmpty())
            folders << FolderPlace(QFileInfo(quorima->FullFileName()).absolutePath());
        folders << FolderPlace(quorima->ScanFolderLocation());
    }
    folders.removeAll(QString());
    writes.fState->SetFolders(folders);
    return writes;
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
