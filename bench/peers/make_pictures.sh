#!/bin/sh
# make_pictures.sh PHOTOGRAPH DIR: the peers benchmark's pictures, made once with ImageMagick
# from one photograph (testorig.jpg of the shared test pictures, 227 x 149), enlarged with a
# little noise, as GIF (256 colours), JPEG, PNG and WebP at 320 x 200, 1920 x 1080 and
# 4000 x 3000; a busy 640 x 480 (the photograph with strong noise, so that nearly every pixel
# of the program's screen has a colour of its own) in the four formats; and a JPEG and a PNG of
# 8000 x 8000; and smooth PNGs of 1920 x 1080, 4000 x 3000 and 8000 x 8000 (the photograph
# blurred as a lens would leave it, with a trace of sensor noise: rows the PNG writer filters
# by Average and Paeth, where the noisy ones mostly take Sub and Up). The seeds make every file
# the same from run to run.
set -e
photo=$1
dir=$2
mkdir -p "$dir"
cd "$dir"
picture() { # NAME SIZE SEED ATTENUATE
    [ -f "$1.png" ] ||
        convert "$photo" -resize "$2!" -seed "$3" -attenuate "$4" +noise Gaussian "$1.png"
    [ -f "$1.jpg" ] || convert "$1.png" -quality 90 "$1.jpg"
    [ -f "$1.webp" ] || convert "$1.png" -quality 90 "$1.webp"
    [ -f "$1.gif" ] || convert "$1.png" -colors 256 "$1.gif"
}
picture photo-320x200 320x200 21 0.2
picture busy-640x480 640x480 22 3
picture photo-1920x1080 1920x1080 23 0.2
picture photo-4000x3000 4000x3000 24 0.2
if [ ! -f photo-8000x8000.png ]; then
    convert "$photo" -resize 8000x8000! -seed 25 -attenuate 0.2 +noise Gaussian \
        photo-8000x8000.png
fi
[ -f photo-8000x8000.jpg ] || convert photo-8000x8000.png -quality 90 photo-8000x8000.jpg
# SMOOTH blurs at a quarter of the size and enlarges from there (as smooth as a blur at the
# full size, which ImageMagick's memory limits stop at 8000 x 8000).
smooth() { # NAME SIZE QUARTER SEED
    [ -f "$1.png" ] ||
        convert "$photo" -resize "$3!" -blur 0x1 -resize "$2!" -seed "$4" -attenuate 0.03 \
            +noise Gaussian "$1.png"
}
smooth smooth-1920x1080 1920x1080 480x270 26
smooth smooth-4000x3000 4000x3000 1000x750 27
smooth smooth-8000x8000 8000x8000 2000x2000 28
