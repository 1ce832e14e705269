#!/usr/bin/python3
"""Draws the start-up picture: the product name in LED dots on a dark panel.

    /usr/bin/python3 tools/gen_splash.py   (writes resources/splash.png; needs python3-pil)
"""
import os
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H, PITCH = 560, 300, 7
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def main():
    # Render the word small, then show every pixel of it as one LED.
    cols, rows = W // PITCH, 20
    mask = Image.new("L", (cols, rows), 0)
    d = ImageDraw.Draw(mask)
    font = ImageFont.truetype(FONT, 12)
    text = "SORVANE"
    box = d.textbbox((0, 0), text, font=font)
    d.text(((cols - (box[2] - box[0])) // 2 - box[0], (rows - (box[3] - box[1])) // 2 - box[1]),
           text, fill=255, font=font)

    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    p = ImageDraw.Draw(img)
    p.rounded_rectangle((0, 0, W - 1, H - 1), radius=18, fill=(24, 27, 33, 255))
    # the unlit panel around the word
    for y in range(24, 220, PITCH):
        for x in range(PITCH // 2 + 7, W - 7, PITCH):
            p.ellipse((x - 1, y - 1, x + 1, y + 1), fill=(44, 49, 58, 255))
    top = 24 + 7 * PITCH
    for r in range(rows):
        for c in range(cols):
            on = mask.getpixel((c, r)) > 110
            x, y = c * PITCH + PITCH // 2, top + r * PITCH
            if on:
                # warm gradient across the word
                t = c / cols
                col = (255, int(70 + 120 * t), int(40 + 30 * t), 255)
                p.ellipse((x - 3, y - 3, x + 3, y + 3), fill=col)
    small = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 15)
    sub = "LED screen editor"
    sb = p.textbbox((0, 0), sub, font=small)
    p.text(((W - (sb[2] - sb[0])) // 2, 235), sub, fill=(170, 176, 186, 255), font=small)
    img.save(os.path.join(ROOT, "resources", "splash.png"), optimize=True)


if __name__ == "__main__":
    main()
