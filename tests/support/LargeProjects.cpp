#include "support/LargeProjects.h"

#include "model/Container.h"
#include "model/Page.h"
#include "model/Project.h"
#include "model/Quorima.h"
#include "model/Style.h"
#include "model/Table.h"
#include "model/ValueStream.h"
#include "model/VisualSet.h"
#include "support/Pictures.h"
#include "tools/sample/SheetBuilding.h"

#include <QImage>
#include <QPainter>
#include <stdexcept>
#include <zlib.h>

TPage* AddSetsPage(TProject& Project, int Sets)
{
    TPage* page = NewA4Page(Project);
    for (int i = 0; i < Sets; ++i) {
        auto* set = page->NewChild<TVisualSet>(page, page->Layer());
        set->Rect()->Assign({-95.0f + 48 * (i % 4), -125.0f + 2 * float(i / 4 % 120), 44, 7});
        set->CharSet().AddStringsAsChars("ABCDE");
        set->CharSet().SetFilledCells(QString(5, u'0').replace(i % 5, 1, u'1'));
    }
    return page;
}

TTable* AddResultsTable(TProject& Project, int Rows)
{
    static const char* const kNames[] = {"Əliyev Rəşad", "Иванова Мария", "Şahin Gökçe", "Hüseynov İlkin",
                                         "Smirnov Pyotr", "Öztürk Çağla"};
    auto* table = Project.TablesContainer()->NewChild<TTable>(nullptr);
    table->SetName("Results");
    const char* const columns[] = {"Number", "Name", "Group", "Score", "Answers"};
    for (const char* column : columns) {
        TField* field = table->AddField();
        field->SetName(QString::fromLatin1(column));
        field->SetFieldType(cftString);
    }
    const QString answers = QStringLiteral("ABCDE");
    for (int row = 0; row < Rows; ++row) {
        QString sheet;
        for (int q = 0; q < 40; ++q)
            sheet += answers[(row * 7 + q * q) % 5];
        table->Fields()[0]->Data() << QString::number(100000 + row);
        table->Fields()[1]->Data() << QString::fromUtf8(kNames[row % 6]) + u' ' + QString::number(row / 6);
        table->Fields()[2]->Data() << QStringLiteral("Qrup %1").arg(row % 40);
        table->Fields()[3]->Data() << QString::number(row % 101);
        table->Fields()[4]->Data() << sheet;
    }
    return table;
}

QByteArray PlainPng(int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::darkBlue, 8));
    painter.drawRect(image.rect().adjusted(8, 8, -8, -8));
    painter.end();
    return PngOf(image);
}

void AddImageStyles(TProject& Project, int Styles, const QByteArray& Picture)
{
    for (int i = 0; i < Styles; ++i)
        Project.ImageStylesContainer()->NewChild<TImageStyle>(nullptr)->LoadFromBytes(Picture);
}

QByteArray ProjectStartClaimingText(uint32_t Length)
{
    TValueWriter start;
    TQuorima().WriteToStream(2, 0, start); // with no project open, the header alone
    start.WriteListBegin();
    start.WriteEnum(ectProject);
    start.WriteEnum(stNone);
    start.WriteEnum(veElement);
    start.WriteListEnd();
    start.WriteListBegin();
    start.WriteValue(vaLString);
    start.WriteCardinal(Length);
    return start.TakeData();
}

QByteArray DeflatedZeros(qint64 Size, const QByteArray& Start)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate does not start");
    QByteArray out;
    const auto feed = [&](const char* Data, qint64 Count, bool Last) {
        char chunk[1 << 16];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data));
        z.avail_in = uInt(Count);
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            deflate(&z, Last ? Z_FINISH : Z_NO_FLUSH);
            out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
        } while (z.avail_out == 0);
    };
    const QByteArray zeros(1 << 20, '\0');
    feed(Start.constData(), Start.size(), Size == 0);
    while (Size > 0) {
        const qint64 part = std::min<qint64>(Size, zeros.size());
        Size -= part;
        feed(zeros.constData(), part, Size == 0);
    }
    deflateEnd(&z);
    return out;
}
