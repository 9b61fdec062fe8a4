#!/bin/sh
# make_pictures.sh DIR: the convert benchmark's photograph-like pictures, made once with
# ImageMagick: its built-in photograph of a rose enlarged, with a little noise, as a GIF87a of
# 256 colours (the recipe of the README), a PNG and a JPEG of 1920 x 1080, and a JPEG of
# 8000 x 8000.
set -e
dir=$1
mkdir -p "$dir"
cd "$dir"
if [ ! -f photo-1920x1080.png ]; then
    convert rose: -resize 1920x1080! -seed 11 -attenuate 0.2 +noise Gaussian \
        photo-1920x1080.png
fi
[ -f photo-1920x1080.gif ] ||
    convert photo-1920x1080.png -colors 256 gif87:photo-1920x1080.gif
[ -f photo-1920x1080.jpg ] || convert photo-1920x1080.png -quality 90 photo-1920x1080.jpg
[ -f photo-8000x8000.jpg ] ||
    convert rose: -resize 8000x8000! -seed 12 -attenuate 0.2 +noise Gaussian -quality 90 \
        photo-8000x8000.jpg
