#!/usr/bin/env python3
"""Makes the video and picture fixtures of the render tests into a folder.

Every frame-coded video shows its own frame number in its top 8 rows as 12 bars of
8 pixels, bit 0 leftmost, white for 1 and black for 0. Below the bars the lossless
ones carry a pattern known from the frame number: red = 2 x, green = 8 y,
blue = 7 n (all mod 256).

usage: make_fixtures.py <folder> [name ...]   (no names: all of them)
"""
import os
import subprocess
import sys

WIDTH, HEIGHT = 96, 32
BIT = "bitand(N,pow(2,trunc(X/8)))"
BARS = "if(lt(Y,8),if({bit},255,0),{other})".format(bit=BIT, other="{other}")


def coded(rate, frames, size=(WIDTH, HEIGHT)):
    """A lavfi source of frame-coded RGB frames."""
    w, h = size
    r = BARS.format(other="mod(2*X,256)")
    g = BARS.format(other="mod(8*Y,256)")
    b = BARS.format(other="mod(7*N,256)")
    return ["-f", "lavfi", "-i",
            "color=black:s={}x{}:r={},format=gbrp,geq=r='{}':g='{}':b='{}'".format(
                w, h, rate, r, g, b),
            "-frames:v", str(frames)]


def ffmpeg(args, out):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y"] + args + [out],
                   check=True)


def retag(path, old, new):
    """Overwrites the codec tag bytes of an AVI (stream header and format) in place."""
    data = bytearray(open(path, "rb").read())
    strh = data.find(b"strh")
    strf = data.find(b"strf")
    if strh < 0 or strf < 0:
        raise SystemExit("no AVI stream header in " + path)
    # strh: fccType at +8, fccHandler at +12; strf: BITMAPINFOHEADER.biCompression at +8+16.
    for at in (strh + 12, strf + 8 + 16):
        if bytes(data[at:at + 4]).upper() != old.upper():
            raise SystemExit("unexpected codec tag in " + path)
        data[at:at + 4] = new
    open(path, "wb").write(bytes(data))


FIXTURES = {
    # Lossless, every frame a key frame (-g 1); MKV gives no frame count, raw AVI does.
    "coded.mkv": lambda p: ffmpeg(coded(25, 60) + ["-c:v", "ffv1", "-g", "1", "-pix_fmt", "bgr0"], p),
    "coded.avi": lambda p: ffmpeg(coded(25, 60) + ["-c:v", "rawvideo", "-pix_fmt", "bgr24"], p),
    # MPEG-4 part 2 with B-frames and a key frame every 12 frames.
    "bframes.avi": lambda p: ffmpeg(coded(25, 151) + ["-c:v", "mpeg4", "-bf", "2", "-g", "12",
                                                      "-q:v", "2", "-pix_fmt", "yuv420p"], p),
    # 10.5 s at 25 frames per second in a container without a frame count.
    "long.mkv": lambda p: ffmpeg(coded(25, 263) + ["-c:v", "ffv1", "-g", "1", "-pix_fmt", "bgr0"], p),
    # An elementary stream: no duration, no average rate.
    "raw.m4v": lambda p: ffmpeg(coded(25, 30) + ["-c:v", "mpeg4", "-q:v", "2",
                                                 "-pix_fmt", "yuv420p", "-f", "m4v"], p),
    # 2300 s at one frame per second.
    "hours.mkv": lambda p: ffmpeg(coded(1, 2300) + ["-c:v", "ffv1", "-g", "1", "-pix_fmt", "bgr0"], p),
    "audio.wav": lambda p: ffmpeg(["-f", "lavfi", "-i", "sine=frequency=440:duration=1"], p),
    "text.mp4": lambda p: open(p, "w").write("this is not a video\n" * 20),
    # A codec tag that no decoder knows.
    "nodecoder.avi": lambda p: (ffmpeg(coded(25, 10) + ["-c:v", "mpeg4", "-vtag", "XVID",
                                                        "-pix_fmt", "yuv420p"], p),
                                retag(p, b"XVID", b"QZQ9")),
    # 12 frames of 40 x 20, each a different grey level, shifting bars.
    "twelve.gif": lambda p: ffmpeg(["-f", "lavfi", "-i",
                                    "color=black:s=40x20:r=10,format=gray,"
                                    "geq=lum='if(lt(mod(X+4*N,40),20),20*N+10,250-10*N)'",
                                    "-frames:v", "12", "-gifflags", "0"], p),
    # A PNG that calls itself a JPEG: 100 x 40, the left 30 columns pure red, the rest
    # pure blue.
    "picture.jpg": lambda p: ffmpeg(["-f", "lavfi", "-i",
                                     "color=c=0xff0000:s=30x40,format=rgb24,"
                                     "pad=100:40:0:0:color=0x0000ff",
                                     "-frames:v", "1", "-c:v", "png", "-f", "image2"], p),
}


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in sys.argv[2:] or FIXTURES:
        FIXTURES[name](os.path.join(folder, name))


if __name__ == "__main__":
    main()
