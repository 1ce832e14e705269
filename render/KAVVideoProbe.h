#pragma once

#include <QString>

// Whether a chosen file is a video that a video area can show: read by a reader like the
// one the area's item makes, with frames and a first frame that decodes. Asked before an
// area takes the file, so that a file that is no video changes nothing.
class KAVVideoProbe
{
public:
    enum class Verdict {
        Video,
        NotVideo,    // not a regular file, or nothing in it a reader can show
        NoLibraries, // FFmpeg's libraries of the version the program was built for are missing
    };
    static Verdict check(const QString &path);
};
