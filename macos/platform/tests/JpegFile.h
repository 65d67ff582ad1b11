// Writes a picture as a JPEG file, as a camera or another program would hand one over.
#pragma once

#include <cairo.h>
#include <jpeglib.h>

#include <cstdio>
#include <string>

#include "macos/platform/Image.h"

// Opaque pictures only: the alpha byte is ignored. False when the file cannot be made.
inline bool WriteJpeg(const mk::Image& image, const std::string& path, int quality = 95)
{
    if (image.isEmpty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.pixelWidth());
    info.image_height = static_cast<JDIMENSION>(image.pixelHeight());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    cairo_surface_flush(image.surface());
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    const int stride = cairo_image_surface_get_stride(image.surface());
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = data + static_cast<size_t>(info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}
