#include "model/TextTables.h"

#include <array>
#include <stdexcept>

// Placeholder tables holding only the rows the document model raises so far; the full tables
// replace them.
namespace {

int gLanguageIndex = lgEnglish;

struct TTextRow {
    int row;
    std::array<const char*, LanguageCount> texts;
};

const TTextRow kMessages[] = {
    {11, {"The container contains a component of this name!", "The container contains a component of this name!",
          "The container contains a component of this name!", "The container contains a component of this name!"}},
    {12, {"Project identification error!", "Project identification error!", "Project identification error!",
          "Project identification error!"}},
};

QString Lookup(const TTextRow* begin, const TTextRow* end, int rowCount, int row, int language)
{
    if (row < 0 || row >= rowCount || language < 0 || language >= LanguageCount)
        throw std::out_of_range("text table row out of range");
    for (auto* r = begin; r != end; ++r)
        if (r->row == row)
            return QString::fromUtf8(r->texts[language]);
    return {};
}

} // namespace

int LanguageIndex() { return gLanguageIndex; }

void SetLanguageIndex(int index)
{
    if (index >= 0 && index < LanguageCount)
        gLanguageIndex = index;
}

QString CaptionText(int row) { return CaptionText(row, gLanguageIndex); }
QString MessageText(int row) { return MessageText(row, gLanguageIndex); }

QString CaptionText(int row, int language)
{
    return Lookup(nullptr, nullptr, CaptionRowCount, row, language);
}

QString MessageText(int row, int language)
{
    return Lookup(std::begin(kMessages), std::end(kMessages), MessageRowCount, row, language);
}

QString FormatText(const QString& pattern, const QStringList& args)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar k = pattern[i + 1];
            if (k == u'%') { out += u'%'; ++i; continue; }
            if ((k == u's' || k == u'd') && next < args.size()) { out += args[next++]; ++i; continue; }
        }
        out += c;
    }
    return out;
}
