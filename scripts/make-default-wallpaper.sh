#!/usr/bin/env bash
# Draws the bundled default wallpaper, resources/wallpaper/default.jpg: a smooth dusk gradient
# with soft colour blooms, for desktops whose picture cannot be read. Needs ImageMagick; the
# picture is kept in the repository, so this runs only to change it.
set -euo pipefail
out=${1:-$(dirname "$0")/../resources/wallpaper/default.jpg}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
w=1920 h=1080

# Base: deep indigo at the top left into teal at the bottom right.
convert -size ${h}x${w} gradient:'#1c2457'-'#1f6f7a' -rotate -90 "$work/base.png"
convert "$work/base.png" -size ${w}x${h} gradient:'#2b2a6e'-'#164e63' -compose blend \
    -define compose:args=50 -composite "$work/base.png"

# Blooms: large blurred discs of warm and cool light.
bloom() {  # colour x y radius opacity
    convert -size ${w}x${h} xc:none -fill "$1" -draw "circle $2,$3 $(($2 + $4)),$3" \
        -channel A -evaluate multiply "$5" +channel -blur 0x160 "$work/b.png"
    convert "$work/base.png" "$work/b.png" -compose screen -composite "$work/base.png"
}
bloom '#ff8a7a' 1450 260 360 0.55
bloom '#ffc07a' 1700 820 300 0.35
bloom '#8f7bff' 380 760 420 0.45
bloom '#5fd6d0' 900 980 320 0.30
bloom '#f7a6d8' 640 180 260 0.25

# A little noise keeps the gradient free of bands on 8-bit displays.
convert "$work/base.png" -attenuate 0.35 +noise Uniform -blur 0x0.6 -quality 90 -sampling-factor 4:2:0 \
    -strip "$out"
echo "wrote $out"
