#include "shell/QtTranslation.h"

#include "model/TextTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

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

using TTranslators = std::vector<std::unique_ptr<QTranslator>>;

// Qt's translation of the language, where Qt has one, then the program's table, which Qt asks
// first: all of Qt's texts for Azerbaijani; for Russian and Turkish the few that Qt's translation
// lacks or that the program words otherwise.
// Empty when a part could not be loaded.
TTranslators LoadTranslation(int Language)
{
    struct TSource {
        const char* QtLocale;
        const char* Table;
    };
    static const TSource kSources[LanguageCount] = {
        {nullptr, nullptr}, {nullptr, "qt_az.tsv"}, {"ru", "qt_ru.tsv"}, {"tr", "qt_tr.tsv"}};
    const TSource& source = kSources[Language];
    TTranslators translators;
    if (source.QtLocale) {
        auto qt = std::make_unique<QTranslator>();
        if (!qt->load(QStringLiteral("qtbase_") + QLatin1String(source.QtLocale),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return {};
        translators.push_back(std::move(qt));
    }
    if (source.Table) {
        auto table = std::make_unique<TTableTranslator>();
        if (!table->LoadTable(QStringLiteral(":/translations/") + QLatin1String(source.Table)))
            return {};
        translators.push_back(std::move(table));
    }
    return translators;
}

} // namespace

bool InstallQtTranslation(int Language)
{
    static TTranslators installed;
    for (const auto& translator : installed)
        QCoreApplication::removeTranslator(translator.get());
    installed = Language >= 0 && Language < LanguageCount ? LoadTranslation(Language) : TTranslators();
    for (const auto& translator : installed)
        QCoreApplication::installTranslator(translator.get());
    return !installed.empty() || Language == lgEnglish;
}
