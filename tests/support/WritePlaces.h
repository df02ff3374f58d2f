#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "model/Quorima.h"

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
// folder of the test. The system's temporary folder is the test's own while it lives, so that the
// home lies outside every place a script writes freely. Names carry the users' letters.
class TWritePlaces {
public:
    explicit TWritePlaces(TQuorima& Quorima)
        : Home(Made(QString::fromUtf8("ev Дом İı"))),
          ProjectFolder(Made(QString::fromUtf8("layihə Проект"))),
          Scans(Made(QString::fromUtf8("skan şəkillər"))),
          Temp(Made(QStringLiteral("tmp"))),
          fTemp("TMPDIR", QFile::encodeName(Temp))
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
    QTemporaryDir fRoot;

public:
    const QString Home, ProjectFolder, Scans, Temp;

private:
    TEnvironmentScope fTemp;
};
