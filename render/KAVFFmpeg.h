#pragma once

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

// The FFmpeg functions the video reader calls, from FFmpeg's libraries loaded on first use.
// The program does not link them: they and the hundred libraries they pull in would cost
// every start a third of a second here, while most sessions never open a video.
#define SORVANE_FFMPEG_FUNCTIONS(F)                                                          \
    F(avutil, av_log_set_level)                                                               \
    F(avutil, av_strerror)                                                                    \
    F(avutil, av_pix_fmt_desc_get)                                                            \
    F(avutil, av_frame_alloc)                                                                 \
    F(avutil, av_frame_free)                                                                  \
    F(avutil, av_frame_unref)                                                                 \
    F(avutil, av_dict_set)                                                                    \
    F(avutil, av_dict_free)                                                                   \
    F(avutil, av_rescale)                                                                     \
    F(swscale, sws_getCachedContext)                                                          \
    F(swscale, sws_scale)                                                                     \
    F(swscale, sws_freeContext)                                                               \
    F(avcodec, av_packet_alloc)                                                               \
    F(avcodec, av_packet_free)                                                                \
    F(avcodec, av_packet_unref)                                                               \
    F(avcodec, avcodec_find_decoder)                                                          \
    F(avcodec, avcodec_alloc_context3)                                                        \
    F(avcodec, avcodec_free_context)                                                          \
    F(avcodec, avcodec_parameters_to_context)                                                 \
    F(avcodec, avcodec_open2)                                                                 \
    F(avcodec, avcodec_flush_buffers)                                                         \
    F(avcodec, avcodec_send_packet)                                                           \
    F(avcodec, avcodec_receive_frame)                                                         \
    F(avformat, avformat_open_input)                                                          \
    F(avformat, avformat_find_stream_info)                                                    \
    F(avformat, avformat_close_input)                                                         \
    F(avformat, av_find_best_stream)                                                          \
    F(avformat, av_seek_frame)                                                                \
    F(avformat, av_read_frame)

struct KAVFFmpeg
{
#define SORVANE_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    SORVANE_FFMPEG_FUNCTIONS(SORVANE_FFMPEG_MEMBER)
#undef SORVANE_FFMPEG_MEMBER

    // The functions, loaded by the first call (from any thread); null when a library or a
    // function is missing, and then for the rest of the run. The libraries are those of
    // the major versions the program was built against, found where the system finds
    // libraries, or only in the folder SORVANE_FFMPEG_DIR names when it is set.
    static const KAVFFmpeg *functions();
    // The file names of those libraries ("libavutil.so.58, ..."), for the operator.
    static QString libraryNames();
};
