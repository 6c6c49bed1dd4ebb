#pragma once
// Animated GIF encoding through giflib, frame by frame, over one global
// palette given up front, looping forever. Every frame after the first
// stores only the rectangle in which it differs from the frame before and
// leaves the rest in place, so a figure that moves a little per frame costs
// little to store. The rectangles are encoded on worker threads while the
// caller draws the next frames; the file does not depend on their number.
// The bytes go to a sink as soon as they are in order, so the memory the
// writer holds does not grow with the frames.

#include "UBitmap.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TGifEncoder;

class TGifWriter {
public:
    // Takes the file's bytes in order, on the caller's thread; whatever it
    // raises comes out of the call that fed it.
    using TSink = std::function<void(std::string_view)>;

    // palette: the colour values that the frames use (1 to 256, no
    // repeats); delay: the time each frame shows, in hundredths of a second;
    // threads: encoding workers, 0 to choose by the cores. The file's head
    // goes to the sink at once.
    TGifWriter(int32_t width, int32_t height, const std::vector<TColor>& palette, uint16_t delay, TSink sink,
        unsigned threads = 0);
    ~TGifWriter();
    TGifWriter(const TGifWriter&) = delete;
    TGifWriter& operator=(const TGifWriter&) = delete;

    // A frame of the writer's size whose every pixel has a colour of the
    // palette; raises otherwise (here or at a later call). What it needs of
    // the pixels is copied: the caller may go on drawing on its bitmap.
    void AddFrame(const TBitmap& frame);
    // The rest of the file, up to its trailer; no frame can follow.
    void Finish();

    struct TArea {
        int32_t Left, Top, Right, Bottom; // right and bottom excluded
        int32_t Width() const { return Right - Left; }
        int32_t Height() const { return Bottom - Top; }
    };

private:
    // One frame's bytes, in file order; done once a worker wrote them.
    struct TPart {
        std::string Bytes;
        bool Done = false;
    };
    // The changed rectangle of one frame for a worker: its stored pixels,
    // row after row, and where its bytes go.
    struct TJob {
        TArea Area{};
        size_t PixelSize = 0;
        std::vector<uint8_t> Pixels;
        TPart* Out = nullptr;
    };

    TArea TakeChanges(const TBitmap& frame);
    std::vector<uint8_t> FreeBuffer();
    // Hands the finished parts at the front to the sink, unlocked meanwhile.
    void EmitDone(std::unique_lock<std::mutex>& lock);
    void Work();
    void StopWorkers();

    int32_t FWidth;
    int32_t FHeight;
    uint16_t FDelay;
    TSink FSink;
    std::vector<TColor> FPalette;
    bool FFinished = false;
    std::unique_ptr<TGifEncoder> FHead; // header, palette, loop, trailer
    // The pixels of the frame before, rows without padding; empty before
    // the first frame.
    std::vector<uint8_t> FShown;
    size_t FShownPixelSize = 0;

    std::mutex FLock;
    std::condition_variable FWorkReady; // a job queued, or the workers stop
    std::condition_variable FRoom;      // a job taken or done
    std::deque<TJob> FQueue;
    std::deque<TPart> FParts;                 // frames not yet handed on, in order
    std::vector<std::vector<uint8_t>> FBuffers; // pixel buffers to reuse
    size_t FBusy = 0;
    size_t FQueueLimit = 1;
    size_t FPartsLimit = 1;
    bool FStopping = false;
    std::exception_ptr FError;
    std::vector<std::thread> FWorkers;
};
