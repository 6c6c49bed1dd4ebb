/*
 * Compresses a 24-bit BGR bitmap to JPEG bytes in memory and turns libjpeg's fatal errors into
 * RaiseError. EncodeJpeg owns the row buffer and the job, and sets the jump point before Encode
 * makes its first libjpeg call. A failure anywhere in Encode therefore lands in one place, which
 * releases libjpeg's memory and then raises.
 */
#include "UJpegWriter.h"

#include "UErrors.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>

#include <jpeglib.h>

namespace {

struct TErrorManager {
    jpeg_error_mgr Base; // first member: libjpeg hands back a pointer to it
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler does not return. The text is formatted before the jump, into
// the job in EncodeJpeg's frame, so it is still readable after Encode's frame is gone.
[[noreturn]] void ExitWithError(j_common_ptr info)
{
    auto& manager = *reinterpret_cast<TErrorManager*>(info->err);
    (*info->err->format_message)(info, manager.Message);
    std::longjmp(manager.Jump, 1);
}

// Everything libjpeg's jump back may pass lives here, in the caller's frame,
// and has no destructor.
struct TEncodeJob {
    jpeg_compress_struct Info{};
    TErrorManager Error{};
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    unsigned char* Row = nullptr;
};

void Encode(TEncodeJob& job, const TBitmap& bitmap, int quality)
{
    jpeg_create_compress(&job.Info);
    // libjpeg allocates the output with malloc and replaces it as it grows, so Buffer and Size are
    // final only after jpeg_finish_compress, and the caller must release Buffer with free.
    jpeg_mem_dest(&job.Info, &job.Buffer, &job.Size);
    job.Info.image_width = JDIMENSION(bitmap.Width());
    job.Info.image_height = JDIMENSION(bitmap.Height());
    job.Info.input_components = 3;
    job.Info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality comes afterwards
    // because the defaults would overwrite its tables.
    jpeg_set_defaults(&job.Info);
    jpeg_set_quality(&job.Info, quality, TRUE);
    jpeg_start_compress(&job.Info, TRUE);
    while (job.Info.next_scanline < job.Info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which is why the loop has no counter of its
        // own.
        const uint8_t* bgr = bitmap.ScanLineRead(int32_t(job.Info.next_scanline));
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            job.Row[3 * x] = bgr[3 * x + 2];
            job.Row[3 * x + 1] = bgr[3 * x + 1];
            job.Row[3 * x + 2] = bgr[3 * x];
        }
        JSAMPROW rows[1] = {job.Row};
        jpeg_write_scanlines(&job.Info, rows, 1);
    }
    jpeg_finish_compress(&job.Info);
}

} // namespace

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality)
{
    // Declared before setjmp and outside Encode, so that a jump does not skip the vector's
    // destructor.
    std::vector<unsigned char> row(size_t(bitmap.Width()) * 3);
    TEncodeJob job;
    job.Row = row.data();
    job.Info.err = jpeg_std_error(&job.Error.Base);
    job.Error.Base.error_exit = ExitWithError;
    if (setjmp(job.Error.Jump) != 0) {
        // Buffer is still null if the failure came before any output was allocated; free accepts
        // that.
        jpeg_destroy_compress(&job.Info);
        std::free(job.Buffer);
        RaiseError(job.Error.Message);
    }
    Encode(job, bitmap, quality);
    std::vector<uint8_t> bytes(job.Buffer, job.Buffer + job.Size);
    jpeg_destroy_compress(&job.Info);
    std::free(job.Buffer);
    return bytes;
}
