#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "model/Container.h"
#include "model/Page.h"
#include "model/VisualElement.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"

// A project with one page, elements on it, and paper to draw them on.
class TElementFixture : public TModelFixture {
protected:
    static constexpr float kPixelsPerMm = 10;

    TElementFixture() : Page(Project->PageContainer()->NewChild<TPage>(nullptr, Project->DefaultLayer()))
    {
        EnsureQtApplication();
    }

    template <typename T>
    T* NewElement(TContainer* Parent = nullptr)
    {
        return (Parent ? Parent : Page)->NewChild<T>(Page, Page->Layer());
    }

    // White paper of Width x Height millimetres at 10 pixels per millimetre; Paint draws in
    // millimetres from the paper's top-left corner.
    static QImage Paper(float Width, float Height, const std::function<void(QPainter&)>& Paint)
    {
        QImage paper(int(Width * kPixelsPerMm), int(Height * kPixelsPerMm), QImage::Format_ARGB32);
        paper.fill(Qt::white);
        QPainter g(&paper);
        g.scale(kPixelsPerMm, kPixelsPerMm);
        Paint(g);
        return paper;
    }
    static QImage Drawn(const TVisualElement& Element, float Width, float Height, bool Print)
    {
        return Paper(Width, Height, [&](QPainter& g) { Element.Draw(g, Print); });
    }

    // The pixel under a point given in millimetres.
    static QRgb At(const QImage& Image, float X, float Y)
    {
        return Image.pixel(int(X * kPixelsPerMm), int(Y * kPixelsPerMm));
    }
    static bool IsBlack(QRgb Pixel) { return (Pixel & 0xFFFFFFu) == 0; }

    // Reads Record into a new element of the same kind on the page; the whole record must be used.
    template <typename T>
    T* ReadNew(const QByteArray& Record)
    {
        T* element = NewElement<T>();
        TValueReader reader(Record);
        element->ReadDataFromStream(true, reader, TFileVersion::v2_0);
        EXPECT_TRUE(reader.AtEnd());
        return element;
    }

    // Every cut of a record and every changed byte either reads or raises a read error.
    template <typename T>
    void ExpectDamageRaisesReadErrors(const QByteArray& Record)
    {
        for (qsizetype cut = 0; cut < Record.size(); ++cut) {
            T element(&Quorima, Page, nullptr, Page->Layer());
            const QByteArray part = Record.left(cut);
            TValueReader reader(part);
            EXPECT_THROW(element.ReadDataFromStream(true, reader, TFileVersion::v2_0), EReadError) << "cut at " << cut;
        }
        for (qsizetype at = 0; at < Record.size(); ++at) {
            QByteArray damaged = Record;
            damaged[at] = char(damaged[at] ^ 0x5A);
            T element(&Quorima, Page, nullptr, Page->Layer());
            TValueReader reader(damaged);
            try {
                element.ReadDataFromStream(true, reader, TFileVersion::v2_0);
                QImage paper(64, 64, QImage::Format_ARGB32);
                QPainter g(&paper);
                element.Draw(g, true);
            } catch (const EQuorimaError&) {
            }
        }
    }

    TPage* Page;
};
