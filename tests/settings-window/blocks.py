# Checks a capture of the settings window's preview at a whole scale: every block of BLOCK x
# BLOCK screen pixels, from the preview's corner, is of one colour (nothing resampled), and some
# are lit (the flock is drawn).
#
#   convert CAPTURE -crop WxH+X+Y ppm:- | python3 blocks.py BLOCK
import sys

block = int(sys.argv[1])
data = sys.stdin.buffer.read()
magic, size, depth, pixels = data.split(b"\n", 3)
width, height = map(int, size.split())
if magic != b"P6" or depth != b"255" or width % block or height % block:
    sys.exit("blocks: a %r picture of %dx%d is no whole number of %d-blocks" %
             (magic, width, height, block))


def at(x, y):
    i = 3 * (y * width + x)
    return pixels[i:i + 3]


mixed = lit = 0
for y in range(0, height, block):
    for x in range(0, width, block):
        colours = {at(x + i, y + j) for j in range(block) for i in range(block)}
        mixed += len(colours) > 1
        lit += colours != {b"\0\0\0"}
print("%d of %d blocks lit, %d mixed" % (lit, (width // block) * (height // block), mixed))
sys.exit(1 if mixed or not lit else 0)
