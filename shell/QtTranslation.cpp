#include "shell/QtTranslation.h"

#include "model/TextTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Qt's texts in a language that Qt has no translation for, read from a table of the program:
// context, Qt's English text and the translation, one a line.
class TTableTranslator : public QTranslator {
public:
    bool LoadTable(const QString& FileName)
    {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).chopped(1);
            const QStringList fields = line.split(u'\t');
            if (line.startsWith(u'#') || fields.size() != 3)
                continue;
            fTexts.insert(Key(fields[0], Unescape(fields[1])), Unescape(fields[2]));
        }
        return !fTexts.isEmpty();
    }

    // The disambiguation does not count: the table holds one translation per text of a context.
    QString translate(const char* Context, const char* SourceText, const char*, int) const override
    {
        return fTexts.value(Key(QString::fromUtf8(Context), QString::fromUtf8(SourceText)));
    }

    bool isEmpty() const override { return fTexts.isEmpty(); }

private:
    static QString Key(const QString& Context, const QString& SourceText) { return Context + u'\x1f' + SourceText; }
    static QString Unescape(QString Text) { return Text.replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

    QHash<QString, QString> fTexts;
};

std::unique_ptr<QTranslator> LoadTranslation(int Language)
{
    if (Language == lgAzerbaijani) {
        auto table = std::make_unique<TTableTranslator>();
        return table->LoadTable(QStringLiteral(":/translations/qt_az.tsv")) ? std::move(table) : nullptr;
    }
    const char* const locale = Language == lgRussian ? "ru" : Language == lgTurkish ? "tr" : nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!locale || !translator->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace

bool InstallQtTranslation(int Language)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed)
        QCoreApplication::removeTranslator(installed.get());
    installed = LoadTranslation(Language);
    if (installed)
        QCoreApplication::installTranslator(installed.get());
    return installed || Language == lgEnglish;
}
