#include "UGifWriter.h"

#include "UErrors.h"
#include "UParallel.h"
#include "UStrings.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

constexpr int32_t MaxSide = 65535; // a GIF stores its sides in 16 bits

// Appends what giflib writes to the encoder's byte string.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(count));
    return count;
}

[[noreturn]] void RaiseGifError(int code) { RaiseError(FormatText(Msg::GifEncoding, {GifErrorString(code)})); }

// The bits of a colour table that holds `colours` entries: a GIF table has
// 2 to 256 entries, a power of two.
int TableBits(size_t colours)
{
    int bits = 1;
    while ((size_t(1) << bits) < colours)
        ++bits;
    return bits;
}

using TArea = TGifWriter::TArea;

// The frames are compared and read as whole-byte pixels of these formats.
bool ReadsDirectly(const TBitmap& b)
{
    const TPixelFormat f = b.PixelFormat();
    return f == TPixelFormat::pfDevice || f == TPixelFormat::pf32bit || f == TPixelFormat::pf24bit;
}

// A colour value as the blue, green and red bytes of a stored pixel, read
// in that order: what the pixel loop compares.
uint32_t StoredKey(TColor c) { return uint32_t(BlueOf(c)) | uint32_t(GreenOf(c)) << 8 | uint32_t(RedOf(c)) << 16; }

uint32_t KeyAt(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// Palette indices of stored pixels. Runs of one colour are the rule, so the
// last colour found is tried first.
class TIndexer {
public:
    explicit TIndexer(const std::vector<TColor>& palette)
    {
        for (TColor c : palette)
            FKeys.push_back(StoredKey(c));
    }

    uint8_t operator()(uint32_t key)
    {
        if (key != FLastKey)
            Find(key);
        return FLastIndex;
    }

private:
    void Find(uint32_t key)
    {
        const auto it = std::find(FKeys.begin(), FKeys.end(), key);
        if (it == FKeys.end())
            RaiseError(Msg::GifColourOutsidePalette);
        FLastKey = key;
        FLastIndex = uint8_t(it - FKeys.begin());
    }

    std::vector<uint32_t> FKeys;
    uint32_t FLastKey = 0xFFFFFFFFu; // no key has a top byte
    uint8_t FLastIndex = 0;
};

uint64_t Word(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The first and the last byte at which two rows that differ do, eight
// bytes at a time where they agree.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n)
{
    size_t i = 0;
    while (i + 8 <= n && Word(a + i) == Word(b + i))
        i += 8;
    while (a[i] == b[i])
        ++i;
    return i;
}

size_t LastDifference(const uint8_t* a, const uint8_t* b, size_t n)
{
    size_t i = n;
    while (i >= 8 && Word(a + i - 8) == Word(b + i - 8))
        i -= 8;
    while (a[i - 1] == b[i - 1])
        --i;
    return i - 1;
}

void IndexPixels(const std::vector<uint8_t>& pixels, size_t pixelSize, TIndexer& index, std::vector<uint8_t>& out)
{
    const size_t count = pixels.size() / pixelSize;
    out.resize(count);
    const uint8_t* p = pixels.data();
    for (size_t i = 0; i < count; ++i, p += pixelSize)
        out[i] = index(KeyAt(p));
}

} // namespace

// One giflib output stream into memory: header and screen descriptor at
// once, then what is put, taken out piece by piece.
class TGifEncoder {
public:
    TGifEncoder(int32_t width, int32_t height, const std::vector<TColor>& palette)
    {
        int error = 0;
        FGif = EGifOpen(&FBytes, AppendBytes, &error);
        if (!FGif)
            RaiseGifError(error);
        EGifSetGifVersion(FGif, true);
        // Entries past the palette, there to fill the table to a power of
        // two, repeat its last colour; no pixel refers to them.
        std::vector<GifColorType> table(size_t(1) << TableBits(palette.size()));
        for (size_t i = 0; i < table.size(); ++i) {
            const TColor c = palette[std::min(i, palette.size() - 1)];
            table[i] = {RedOf(c), GreenOf(c), BlueOf(c)};
        }
        ColorMapObject* map = GifMakeMapObject(int(table.size()), table.data());
        if (!map)
            throw std::bad_alloc();
        const int status = EGifPutScreenDesc(FGif, width, height, 8, 0, map);
        GifFreeMapObject(map);
        Check(status);
    }
    ~TGifEncoder()
    {
        if (FGif)
            EGifCloseFile(FGif, nullptr);
    }
    TGifEncoder(const TGifEncoder&) = delete;
    TGifEncoder& operator=(const TGifEncoder&) = delete;

    std::string Take() { return std::exchange(FBytes, std::string()); }

    // The application extension that makes viewers loop: count 0, forever.
    void PutLoopForever()
    {
        static const GifByteType Netscape[] = "NETSCAPE2.0";
        static const GifByteType Forever[] = {1, 0, 0};
        Check(EGifPutExtensionLeader(FGif, APPLICATION_EXT_FUNC_CODE));
        Check(EGifPutExtensionBlock(FGif, 11, Netscape));
        Check(EGifPutExtensionBlock(FGif, sizeof Forever, Forever));
        Check(EGifPutExtensionTrailer(FGif));
    }

    // The area's indices (row by row) over the frame before, which stays.
    void PutFrame(const TArea& a, uint16_t delay, std::vector<uint8_t>& indices)
    {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        Check(EGifPutExtension(FGif, GRAPHICS_EXT_FUNC_CODE, int(length), extension));
        Check(EGifPutImageDesc(FGif, a.Left, a.Top, a.Width(), a.Height(), false, nullptr));
        Check(EGifPutLine(FGif, indices.data(), int(indices.size())));
    }

    // The trailer.
    std::string Close()
    {
        int error = 0;
        const int status = EGifCloseFile(FGif, &error);
        FGif = nullptr;
        if (status == GIF_ERROR)
            RaiseGifError(error);
        return Take();
    }

private:
    void Check(int status) const
    {
        if (status == GIF_ERROR)
            RaiseGifError(FGif->Error);
    }

    GifFileType* FGif = nullptr;
    std::string FBytes;
};

TGifWriter::TGifWriter(int32_t width, int32_t height, const std::vector<TColor>& palette, uint16_t delay, TSink sink,
    unsigned threads)
    : FWidth(width), FHeight(height), FDelay(delay), FSink(std::move(sink)), FPalette(palette)
{
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        throw std::invalid_argument("TGifWriter: no GIF has that size");
    std::vector<TColor> sorted = palette;
    std::sort(sorted.begin(), sorted.end());
    if (palette.empty() || palette.size() > 256 || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw std::invalid_argument("TGifWriter: the palette needs 1 to 256 different colours");
    FHead = std::make_unique<TGifEncoder>(width, height, palette);
    FHead->PutLoopForever();
    FSink(FHead->Take());

    // The caller draws on a core of its own. Past a handful, more workers
    // only compete with the caller for memory bandwidth.
    const unsigned cores = std::max(2u, Parallel::Cores());
    const unsigned workers = threads ? threads : std::min(cores - 1, 8u);
    // Each queued frame holds its pixels, each part its bytes until those
    // before it are done; a few per worker keep all busy.
    FQueueLimit = 2 * size_t(workers);
    FPartsLimit = 4 * size_t(workers);
    FWorkers.reserve(workers);
    try {
        for (unsigned i = 0; i < workers; ++i)
            FWorkers.emplace_back([this] { Work(); });
    } catch (...) {
        StopWorkers(); // the destructor does not run for a half-made writer
        throw;
    }
}

TGifWriter::~TGifWriter() { StopWorkers(); }

void TGifWriter::StopWorkers()
{
    {
        std::lock_guard guard(FLock);
        FStopping = true;
        FQueue.clear();
    }
    FWorkReady.notify_all();
    for (std::thread& t : FWorkers)
        if (t.joinable())
            t.join();
}

void TGifWriter::Work()
{
    try {
        TGifEncoder encoder(FWidth, FHeight, FPalette);
        encoder.Take(); // the head is the writer's
        TIndexer index(FPalette);
        std::vector<uint8_t> indices;
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(FLock);
                FWorkReady.wait(lock, [this] { return FStopping || !FQueue.empty(); });
                if (FQueue.empty())
                    return;
                job = std::move(FQueue.front());
                FQueue.pop_front();
                ++FBusy;
            }
            FRoom.notify_all();
            std::exception_ptr error;
            try {
                IndexPixels(job.Pixels, job.PixelSize, index, indices);
                encoder.PutFrame(job.Area, FDelay, indices);
                job.Out->Bytes = encoder.Take();
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard guard(FLock);
                if (error && !FError)
                    FError = error;
                FBuffers.push_back(std::move(job.Pixels));
                job.Out->Done = true;
                --FBusy;
            }
            FRoom.notify_all();
        }
    } catch (...) {
        std::lock_guard guard(FLock);
        if (!FError)
            FError = std::current_exception();
        FRoom.notify_all();
    }
}

// Compares the frame with the one before, row by row, and keeps what
// changed. Gives the smallest rectangle outside which nothing did; a single
// pixel when nothing changed, since every frame needs an image.
TGifWriter::TArea TGifWriter::TakeChanges(const TBitmap& frame)
{
    const size_t size = size_t(frame.BitsPerPixel() / 8);
    const size_t rowBytes = size * size_t(FWidth);
    if (size != FShownPixelSize) {
        FShown.resize(rowBytes * size_t(FHeight));
        for (int32_t y = 0; y < FHeight; ++y)
            std::memcpy(FShown.data() + size_t(y) * rowBytes, frame.ScanLineRead(y), rowBytes);
        FShownPixelSize = size;
        return {0, 0, FWidth, FHeight};
    }
    TArea a{FWidth, FHeight, 0, 0};
    for (int32_t y = 0; y < FHeight; ++y) {
        const uint8_t* now = frame.ScanLineRead(y);
        uint8_t* shown = FShown.data() + size_t(y) * rowBytes;
        if (std::memcmp(now, shown, rowBytes) == 0)
            continue;
        const size_t left = FirstDifference(now, shown, rowBytes) / size;
        const size_t right = LastDifference(now, shown, rowBytes) / size + 1;
        std::memcpy(shown + left * size, now + left * size, (right - left) * size);
        a = {std::min(a.Left, int32_t(left)), std::min(a.Top, y), std::max(a.Right, int32_t(right)), y + 1};
    }
    if (a.Left >= a.Right)
        return {0, 0, 1, 1};
    return a;
}

std::vector<uint8_t> TGifWriter::FreeBuffer()
{
    std::lock_guard guard(FLock);
    if (FBuffers.empty())
        return {};
    std::vector<uint8_t> buffer = std::move(FBuffers.back());
    FBuffers.pop_back();
    return buffer;
}

void TGifWriter::AddFrame(const TBitmap& frame)
{
    if (FFinished)
        throw std::logic_error("TGifWriter: the file is finished");
    if (frame.Width() != FWidth || frame.Height() != FHeight)
        RaiseError(Msg::GifFrameSize);
    TJob job;
    job.Area = TakeChanges(ReadsDirectly(frame) ? frame : ConvertTo24(frame));
    job.PixelSize = FShownPixelSize;
    job.Pixels = FreeBuffer();
    const size_t rowBytes = job.PixelSize * size_t(FWidth);
    const size_t areaRowBytes = job.PixelSize * size_t(job.Area.Width());
    job.Pixels.resize(areaRowBytes * size_t(job.Area.Height()));
    for (int32_t y = job.Area.Top; y < job.Area.Bottom; ++y)
        std::memcpy(job.Pixels.data() + size_t(y - job.Area.Top) * areaRowBytes,
            FShown.data() + size_t(y) * rowBytes + job.PixelSize * size_t(job.Area.Left), areaRowBytes);
    {
        std::unique_lock lock(FLock);
        for (;;) {
            EmitDone(lock);
            if (FError)
                std::rethrow_exception(FError);
            if (FQueue.size() < FQueueLimit && FParts.size() < FPartsLimit)
                break;
            FRoom.wait(lock);
        }
        job.Out = &FParts.emplace_back();
        FQueue.push_back(std::move(job));
    }
    FWorkReady.notify_one();
}

void TGifWriter::EmitDone(std::unique_lock<std::mutex>& lock)
{
    while (!FParts.empty() && FParts.front().Done) {
        // Workers only touch parts not yet done, and the deque keeps them in
        // place while the front one is taken off.
        const std::string bytes = std::move(FParts.front().Bytes);
        FParts.pop_front();
        lock.unlock();
        try {
            FSink(bytes);
        } catch (...) {
            lock.lock();
            throw;
        }
        lock.lock();
    }
}

void TGifWriter::Finish()
{
    if (FFinished)
        throw std::logic_error("TGifWriter: the file is finished");
    FFinished = true;
    {
        std::unique_lock lock(FLock);
        for (;;) {
            EmitDone(lock);
            if (FError || FParts.empty())
                break;
            FRoom.wait(lock);
        }
    }
    StopWorkers();
    if (FError)
        std::rethrow_exception(FError);
    FSink(FHead->Close());
}
