#include "UChartMemory.h"

#include "UBitmap.h"
#include "UImageFile.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Bytes per pixel that the road holds at its peak, with the file's bytes
// (held until the picture is decoded): the chart as decoded and the
// control's own copy once clustering draws into it (up to 4 each) and the
// 24-bit working copy (3) make 11; a progressive JPEG's coefficients (2 per
// sample, 6 or 8 a pixel) beside its picture stay below that.
constexpr uint64_t RoadBytesPerPixel = 12;
// Headers lie at the start: the largest JPEG markers before the frame are
// Exif blocks of 64 KiB.
constexpr size_t HeaderBytes = size_t(1) << 20;

uint64_t LargestChart()
{
    return MaxChartFileBytes + MaxPictureBytes / 3 * RoadBytesPerPixel;
}

} // namespace

uint64_t ChartMemoryEstimate(const std::string& path)
{
    if (path == "-")
        return LargestChart();
    // Only a regular file is looked into: opening a FIFO would meet its
    // writer, whose bytes are the chart's.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0; // the read that follows reports why
    if (!S_ISREG(info.st_mode))
        return LargestChart();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::vector<uint8_t> head(size_t(std::min<off_t>(info.st_size, off_t(HeaderBytes))));
    const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
    ::close(fd);
    head.resize(size_t(std::max<ssize_t>(n, 0)));
    // Files past their bound are refused before they are read, pictures
    // past theirs before any pixel memory is taken.
    const uint64_t fileBytes = uint64_t(info.st_size) > MaxChartFileBytes ? 0 : uint64_t(info.st_size);
    const std::optional<TPictureSize> size = PeekPictureSize(head.data(), head.size());
    if (fileBytes == 0)
        return 0;
    // A picture whose size only decoding tells (a PDF page, a TIFF directory
    // past the first bytes) may be as large as any.
    if (!size && SniffImageFormat(head.data(), head.size()) != TImageFormat::Unknown)
        return LargestChart();
    if (!size || !PictureSizeAllowed(size->Width, size->Height))
        return fileBytes;
    return fileBytes + uint64_t(size->Width) * uint64_t(size->Height) * RoadBytesPerPixel;
}

uint64_t BatchMemoryBudget()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return LargestChart(); // unknown: one chart at a time
    return uint64_t(pages) * uint64_t(pageSize) / 2;
}

void TMemoryGate::Acquire(uint64_t bytes)
{
    std::unique_lock lock(FLock);
    FFreed.wait(lock, [&] { return FInUse == 0 || FInUse + bytes <= FBudget; });
    FInUse += bytes;
}

void TMemoryGate::Release(uint64_t bytes)
{
    {
        std::lock_guard guard(FLock);
        FInUse -= bytes;
    }
    FFreed.notify_all();
}
