#include "Errors.h"
#include "UErrors.h"
#include "UFileIO.h"
#include "UImageFile.h"
#include "UPng.h"

#include "TestData.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Every pixel of our decode equals Qt's, composited over white as ours is.
void ExpectSameAsQt(const std::filesystem::path& file)
{
    SCOPED_TRACE(file.string());
    const TBitmap ours = LoadImageFile(file.string());
    QImage ref(QString::fromStdString(file.string()));
    ASSERT_FALSE(ref.isNull());
    QImage white(ref.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    {
        ref = ref.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x) {
                const QRgb p = ref.pixel(x, y);
                const int a = qAlpha(p);
                auto over = [a](int c) { return 255 - ((255 - c) * a + 127) / 255; };
                white.setPixel(x, y, qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p))));
            }
    }
    ASSERT_EQ(ours.Width(), white.width());
    ASSERT_EQ(ours.Height(), white.height());
    ASSERT_EQ(ours.PixelFormat(), TPixelFormat::pf24bit);
    int differing = 0;
    for (int y = 0; y < white.height(); ++y) {
        const uint8_t* row = ours.ScanLineRead(y);
        for (int x = 0; x < white.width(); ++x) {
            const QRgb p = white.pixel(x, y);
            if (row[3 * x] != qBlue(p) || row[3 * x + 1] != qGreen(p) || row[3 * x + 2] != qRed(p))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

std::string DecodeError(const std::vector<uint8_t>& bytes)
{
    return ErrorOf([&] { DecodeImage(bytes.data(), bytes.size()); });
}

} // namespace

TEST(Png, RealChartsMatchAnIndependentReader)
{
    REQUIRE_SHARED_TESTDATA();
    // A 3-colour palette file, an RGBA export and an RGB photo-like scan.
    for (const char* name : {"ecg/paper-ecg/fullScan.png", "ecg/truth/dc002.png", "ecg/truth/dc004.png"})
        ExpectSameAsQt(SharedTestData(name));
}

TEST(Png, TruncatedAndForeignFilesAreRefused)
{
    REQUIRE_SHARED_TESTDATA();
    std::vector<uint8_t> bytes = ReadFileBytes(SharedTestData("ecg/truth/dc002.png").string());
    ASSERT_TRUE(LooksLikePng(bytes.data(), bytes.size()));
    bytes.resize(bytes.size() / 2);
    EXPECT_NE(DecodeError(bytes), "");
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_NE(DecodeError(text).find("not a picture"), std::string::npos);
}
