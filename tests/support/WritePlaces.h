#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "model/Quorima.h"
#include "scripting/ScriptWrites.h"

// The environment variable Name set to Value while it lives.
class TEnvironmentScope {
public:
    TEnvironmentScope(const char* Name, const QByteArray& Value) : fName(Name)
    {
        if (qEnvironmentVariableIsSet(Name))
            fOld = qgetenv(Name);
        qputenv(Name, Value);
    }
    ~TEnvironmentScope()
    {
        if (fOld)
            qputenv(fName, *fOld);
        else
            qunsetenv(fName);
    }
    TEnvironmentScope(const TEnvironmentScope&) = delete;
    TEnvironmentScope& operator=(const TEnvironmentScope&) = delete;

private:
    const char* fName;
    std::optional<QByteArray> fOld;
};

// Where the scripts of a test write: the project's folder (its file set in the application
// object), the scan folder, a temporary folder and a home of the test's own, side by side in a
// folder of the test beside the program's temporary folder. The system's temporary folder and the
// user's home are the test's own while it lives, so that the home lies outside every place a
// script writes freely. Names carry the users' letters.
class TWritePlaces {
public:
    explicit TWritePlaces(TQuorima& Quorima)
        : Home(Made(QString::fromUtf8("ev Дом İı"))),
          ProjectFolder(Made(QString::fromUtf8("layihə Проект"))),
          Scans(Made(QString::fromUtf8("skan şəkillər"))),
          Temp(Made(QStringLiteral("tmp"))),
          fTemp("TMPDIR", QFile::encodeName(Temp)),
          fHome("HOME", QFile::encodeName(Home))
    {
        Quorima.SetFullFileName(ProjectFolder + QString::fromUtf8("/sınaq.zentavio"));
        Quorima.SetScanFolderLocation(Scans);
    }

    // A folder of the test's, made.
    QString Made(const QString& Name) const
    {
        const QString folder = fRoot.filePath(Name);
        QDir().mkpath(folder);
        return folder;
    }

private:
    // Beside the program's temporary folder, not in it.
    QTemporaryDir fRoot{QFileInfo(TScriptWrites::TemporaryFolder()).path() + QStringLiteral("/places-XXXXXX")};

public:
    const QString Home, ProjectFolder, Scans, Temp;

private:
    TEnvironmentScope fTemp;
    TEnvironmentScope fHome;
};
