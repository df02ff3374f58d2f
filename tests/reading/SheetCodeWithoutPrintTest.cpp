// A sheet code that shows no print while the page code and the corner marks read: wiped by a void
// in the toner, printed too light for a scanner that keeps one bit a pixel, or covered by a label.
// A blank code reads as cleanly as print, and every such sheet had the one key of the blank code:
// the first student's answers were kept and the others' dropped as those of the same sheet.

#include "model/MiniHash.h"
#include "model/Page.h"
#include "model/PageExport.h"
#include "model/ScanDataTable.h"
#include "model/Visual2DCODE.h"
#include "reading/ScanningDriver.h"
#include "support/AnswerSheet.h"
#include "support/ModelFixture.h"
#include "support/QtApplication.h"
#include "tools/sample/ScanDistortions.h"
#include "tools/sample/SheetBuilding.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// How the print of the sheet code is taken away.
enum class TLoss {
    // A band along the paper's way, as wide as Width millimetres, where the drum gave no toner.
    TonerVoid,
    // The code printed with a third of the print's darkness, the scan thresholded to one bit a
    // pixel and saved as a bilevel TIFF.
    ThresholdedAway,
    // An off-white label, Width millimetres larger than the code each way, stuck over it.
    Label,
};

struct TLossCase {
    const char* Name;
    TLoss Loss;
    double Width;
};

constexpr TLossCase kLosses[] = {
    {"toner void 12 mm", TLoss::TonerVoid, 12},
    {"toner void 16 mm", TLoss::TonerVoid, 16},
    {"thresholded to one bit", TLoss::ThresholdedAway, 0},
    {"label 2 mm larger", TLoss::Label, 2},
    {"label 5 mm larger", TLoss::Label, 5},
};

// Pixels per millimetre of the page export: about 100, 150 and 300 dpi.
constexpr double kScales[] = {4, 6, 12};

// A sheet printed through the page export, with the answers drawn on it.
struct TPrinted {
    QImage Picture;
    QTransform ToPicture;
    std::vector<std::pair<QString, QString>> Expected;
};

class SheetCodeWithoutPrint : public TModelFixture {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        Project->AssignName("İmtahan");
        Sheet = TAnswerSheet::Build(*Project);
        Page = Sheet.Page;
        ASSERT_TRUE(Dir.isValid());
    }

    // The answers of Student (0, 1, 2 ...): every set's answers moved on by the student's number,
    // and digits of their own.
    void Answer(int Student)
    {
        if (OwnAnswers.empty())
            for (const TVisualSet* set : Sheet.Sets)
                OwnAnswers.push_back(set->CharSet().FilledCells());
        for (size_t i = 0; i < Sheet.Sets.size(); ++i) {
            QString filled = OwnAnswers[i];
            std::rotate(filled.begin(), filled.begin() + Student % filled.size(), filled.end());
            Sheet.Sets[i]->CharSet().SetFilledCells(filled);
        }
        // As many characters for every student: the box has a cell for each.
        Sheet.Digit->SetFillingValue(
            QStringLiteral("%1.%2-%3").arg(Student).arg(Student + 3).arg(Student * 7, 2, 10, QChar(u'0')));
    }

    // Student's sheet through the page export at Scale, with a new sheet identifier.
    TPrinted Print(int Student, double Scale)
    {
        Answer(Student);
        const QString file = Dir.filePath(QStringLiteral("çap.png"));
        EXPECT_TRUE(exportDirectAs(*Page, TPictureFormat::PNG, file, Scale));
        TPrinted printed{QImage(file).convertToFormat(QImage::Format_RGB32), PageToPicture(*Page), Sheet.Expected()};
        return printed;
    }

    // The sheet code's square in the picture, grown by Margin millimetres each way.
    QRectF CodeArea(const TPrinted& Printed, double Margin) const
    {
        const TRectF r = Page->ExampleIdentifier()->Rect()->RectF();
        return Printed.ToPicture.mapRect(
            QRectF(r.X - Margin, r.Y - Margin, r.Width + 2 * Margin, r.Height + 2 * Margin));
    }

    // The printed sheet with the code's print taken away as Loss says, saved as Name (the
    // extension added); the file's path.
    QString WriteWithoutCode(const TPrinted& Printed, const TLossCase& Loss, const QString& Name) const
    {
        QImage picture = Printed.Picture;
        QPainter painter(&picture);
        switch (Loss.Loss) {
        case TLoss::TonerVoid: {
            const QRectF code = CodeArea(Printed, 0);
            const double width = Printed.ToPicture.m11() * Loss.Width;
            painter.fillRect(QRectF(code.center().x() - width / 2, 0, width, picture.height()), Qt::white);
            painter.end();
            return Save(Noisy(picture, 6), Name + ".png");
        }
        case TLoss::ThresholdedAway: {
            const QRect code = CodeArea(Printed, 0.5).toAlignedRect();
            for (int y = code.top(); y <= code.bottom(); ++y)
                for (int x = code.left(); x <= code.right(); ++x) {
                    const int light = 255 - (255 - qGray(picture.pixel(x, y))) / 3;
                    picture.setPixel(x, y, qRgb(light, light, light));
                }
            painter.end();
            // One bit a pixel, compressed (Qt's writer has LZW where a scanner has fax coding; the
            // pixels read the same).
            const QString path = Dir.filePath(Name + ".tif");
            QImageWriter writer(path, "tiff");
            writer.setCompression(1);
            EXPECT_TRUE(writer.write(picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)))
                << path.toStdString();
            return path;
        }
        case TLoss::Label: {
            const QRectF label = CodeArea(Printed, Loss.Width);
            painter.fillRect(label, QColor(0xF3, 0xEF, 0xE2));
            painter.setPen(QPen(QColor(0xD8, 0xD4, 0xC8), 1));
            painter.drawRect(label);
            painter.end();
            return Save(Noisy(picture, 6).convertToFormat(QImage::Format_Grayscale8), Name + ".jpg");
        }
        }
        return {};
    }

    QString Save(const QImage& Picture, const QString& Name) const
    {
        const QString path = Dir.filePath(Name);
        SaveImage(Picture, path, 90);
        return path;
    }

    // The readings stored under Key, as link -> value for the links of Expected.
    std::vector<std::pair<QString, QString>> ReadingsOf(const QString& Key,
                                                        const std::vector<std::pair<QString, QString>>& Expected) const
    {
        std::vector<std::pair<QString, QString>> readings;
        const TScanDataTable* table = Project->ScanDataTables()->ReadValue(Key);
        for (const auto& [link, value] : Expected)
            readings.emplace_back(link, table ? table->ReadValue(link) : QStringLiteral("(no table)"));
        return readings;
    }

    QTemporaryDir Dir;
    TAnswerSheet Sheet;
    std::vector<QString> OwnAnswers;
    TPage* Page = nullptr;
};

} // namespace

TEST_F(SheetCodeWithoutPrint, EverySheetWhoseCodeShowsNoPrintIsSetAsideAndItsCleanCopyReads)
{
    for (const double scale : kScales)
        for (int student = 0; student < 3; ++student) {
            const TPrinted printed = Print(student, scale);
            const QString clean = Save(printed.Picture, QStringLiteral("tələbə-%1-təmiz.png").arg(student));
            Project->ScanDataTables()->Clear();
            const TDocumentNodeBridge read = ScanFile(Quorima, clean);
            ASSERT_EQ(read.state, dsSuccess) << scale << " " << student;
            EXPECT_EQ(ReadingsOf(read.identifier, printed.Expected), printed.Expected) << scale << " " << student;

            for (const TLossCase& loss : kLosses)
                for (const bool acceptInapt : {false, true}) {
                    SCOPED_TRACE(testing::Message() << loss.Name << ", " << scale << " px/mm, student " << student
                                                    << (acceptInapt ? ", inapt accepted" : ""));
                    const QString file = WriteWithoutCode(printed, loss, QStringLiteral("студент-%1").arg(student));
                    Project->ScanDataTables()->Clear();
                    const TDocumentNodeBridge bridge = ScanFile(Quorima, file, {.Accept_Inapt = acceptInapt});
                    EXPECT_EQ(bridge.state, dsInapt);
                    EXPECT_EQ(bridge.identifier, QString());
                    EXPECT_EQ(Project->ScanDataTables()->Count(), 0);
                }
        }
}

// The scan window's walk over a folder of three students' sheets without code print and their
// clean copies: the three clean copies are three sheets with their own answers, the others set
// aside, none taken as a second file of another's sheet.
TEST_F(SheetCodeWithoutPrint, AFolderOfSuchSheetsFilesNoStudentUnderAnothersKey)
{
    for (const TLossCase& loss : kLosses) {
        SCOPED_TRACE(loss.Name);
        QTemporaryDir folder;
        std::vector<TPrinted> printed;
        for (int student = 0; student < 3; ++student) {
            printed.push_back(Print(student, 6));
            const TPrinted& sheet = printed.back();
            SaveImage(sheet.Picture, QDir(folder.path()).filePath(QStringLiteral("öğrenci-%1-temiz.png").arg(student)));
            const QString damaged = WriteWithoutCode(sheet, loss, QStringLiteral("öğrenci-%1-ı").arg(student));
            ASSERT_TRUE(QFile::rename(damaged, QDir(folder.path()).filePath(QFileInfo(damaged).fileName())));
        }
        Scan(Quorima, folder.path(), prCW0, TFolders::Top, true, false, false);

        QSet<QString> keys;
        for (int i = 0; i < Project->ScanDocumentsStates.Count(); ++i) {
            const QString file = QFileInfo(Project->ScanDocumentsStates.KeyAt(i)).fileName();
            const TDocumentNodeBridge& state = Project->ScanDocumentsStates.ValueAt(i);
            const int student = file.mid(8, 1).toInt();
            if (file.contains(u'ı')) {
                EXPECT_EQ(state.state, dsInapt) << file.toStdString();
                continue;
            }
            EXPECT_EQ(state.state, dsSuccess) << file.toStdString();
            EXPECT_TRUE(state.note.isEmpty()) << file.toStdString() << ": " << state.note.toStdString();
            const auto& expected = printed[size_t(student)].Expected;
            EXPECT_EQ(ReadingsOf(state.identifier, expected), expected) << file.toStdString();
            keys.insert(state.identifier);
        }
        EXPECT_EQ(Project->ScanDocumentsStates.Count(), 6);
        EXPECT_EQ(keys.size(), 3);
        EXPECT_EQ(Project->ScanDataTables()->Count(), 3);
        Project->ScanDocumentsStates.Clear();
    }
}

// The codes of the identifiers with the fewest and the most black cells any sheet identifier's
// code has are read under their keys.
TEST_F(SheetCodeWithoutPrint, TheSparsestAndFullestCodesOfSheetIdentifiersRead)
{
    for (const char* identifier : {"A00A0560A09C|40E68FF0F35D33F7", "10052006F00F|40E603FFB0FF2FFF"})
        for (const double dpi : {100.0, 300.0}) {
            SCOPED_TRACE(testing::Message() << identifier << " at " << dpi << " dpi");
            Page->ExampleIdentifier()->Setidentifier(identifier);
            const QString file = Save(Noisy(RenderSheet(*Page, dpi), 6), QStringLiteral("ən-az.png"));
            Project->ScanDataTables()->Clear();
            const TDocumentNodeBridge bridge = ScanFile(Quorima, file);
            EXPECT_EQ(bridge.state, dsSuccess);
            EXPECT_EQ(bridge.identifier, "İmtahan|" + TMiniHash::GetHashHex(identifier));
        }
}
