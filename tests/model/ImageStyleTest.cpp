#include "model/Container.h"
#include "model/Style.h"
#include "support/LargeProjects.h"
#include "support/ModelFixture.h"
#include "support/PeakMemory.h"
#include "support/Sanitizers.h"
#include "support/QtApplication.h"

#include <thread>
#include <vector>

namespace {

class ImageStyles : public TModelFixture {
protected:
    ImageStyles() { EnsureQtApplication(); }
};

} // namespace

TEST_F(ImageStyles, OpeningAProjectDecodesNoPicture)
{
    // Thirty pictures that take 16 MB each once decoded, in a file of a few kilobytes.
    AddImageStyles(*Project, 30, PlainPng(2000, 2000));
    const QByteArray file = Quorima.SaveToStreamZip(2, 0);

    TQuorima other;
    ResetPeakMemory();
    const double before = ResidentMB();
    other.LoadFromStreamZip(file);
    if (!UnderSanitizer) {
        EXPECT_LT(PeakResidentMB() - before, 64);
    }

    auto* style = static_cast<TImageStyle*>(other.Project()->ImageStylesContainer()->GetItem(29));
    EXPECT_EQ(style->GetGPImage().size(), QSize(2000, 2000));
    EXPECT_EQ(style->GetGPImage().pixel(1000, 1000), qRgb(255, 255, 255));
}

TEST_F(ImageStyles, CopiesShareOneDecodedPicture)
{
    auto* style = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    style->LoadFromBytes(PlainPng(40, 30));
    const std::unique_ptr<TImageStyle> free = style->Clone(&Quorima);
    auto* beside = static_cast<TImageStyle*>(style->CloneInto(Project->ImageStylesContainer()));

    const qint64 picture = style->GetGPImage().cacheKey();
    EXPECT_EQ(style->GetGPImage().size(), QSize(40, 30));
    for (const TImageStyle* copy : {static_cast<const TImageStyle*>(free.get()), static_cast<const TImageStyle*>(beside)}) {
        EXPECT_EQ(copy->GetGPImage().cacheKey(), picture);
        EXPECT_EQ(copy->ImageStream(), style->ImageStream());
    }

    // A new picture or an emptied style leaves the copies' picture alone.
    style->LoadFromBytes(PlainPng(8, 8));
    EXPECT_EQ(style->GetGPImage().size(), QSize(8, 8));
    EXPECT_EQ(free->GetGPImage().size(), QSize(40, 30));
    EXPECT_EQ(free->GetGPImage().cacheKey(), picture);
    beside->SetEmpty(true);
    EXPECT_TRUE(beside->GetGPImage().isNull());
    EXPECT_EQ(free->GetGPImage().cacheKey(), picture);
}

TEST_F(ImageStyles, ThreadsAskingAtOnceGetTheOnePicture)
{
    auto* style = Project->ImageStylesContainer()->NewChild<TImageStyle>(nullptr);
    style->LoadFromBytes(PlainPng(600, 400));
    std::vector<std::unique_ptr<TImageStyle>> copies;
    for (int i = 0; i < 8; ++i)
        copies.push_back(style->Clone(&Quorima));

    std::vector<qint64> seen(copies.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < copies.size(); ++i)
        threads.emplace_back([&, i] {
            const QImage& picture = copies[i]->GetGPImage();
            seen[i] = picture.size() == QSize(600, 400) ? picture.cacheKey() : 0;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (qint64 key : seen)
        EXPECT_EQ(key, style->GetGPImage().cacheKey());
}
