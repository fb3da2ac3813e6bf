"""The demo course file offered for download, and its headers."""

from urllib.parse import quote

FILE_NAME = "高中物理课件.pdf"
BROKEN_FILE_NAME = "损坏的课件.pdf"
FILE_SIZE = 300_000
# A large file sent slowly, so that its download can be watched (and
# interrupted): SLOW_SIZE bytes at SLOW_RATE bytes a second.
SLOW_FILE_NAME = "高中化学实验视频.mp4"
SLOW_SIZE = 3_000_000
SLOW_RATE = 300_000
# The same kind of file, sent at the same rate, whose transfer breaks off
# after SLOW_BROKEN_SENT bytes (some seconds in).
SLOW_BROKEN_FILE_NAME = "高中生物实验视频.mp4"
SLOW_BROKEN_SENT = 1_200_000

# One period of the byte pattern: byte i is (i * 7 + 3) % 256.
_PERIOD = bytes((i * 7 + 3) % 256 for i in range(256))


def body(size=FILE_SIZE):
    """The file's bytes: byte i is (i * 7 + 3) % 256."""
    whole, rest = divmod(size, 256)
    return _PERIOD * whole + _PERIOD[:rest]


def content_disposition(name):
    """An attachment header that carries a non-ASCII name (RFC 6266).

    The quoted name is a plain ASCII stand-in for clients that do not read
    filename*; those that do get the real name."""
    return "attachment; filename=\"%s\"; filename*=UTF-8''%s" % (
        "kejian.pdf", quote(name, safe=""))
