"""Reads the [Desktop Entry] group of a .desktop file into a dict: keys as
written, locale suffix included ("Name[zh_CN]"), values as raw text (the
checks compare plain words, so escapes are not decoded)."""


def read_desktop_entry(path):
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                group = line[1:-1]
            elif group == "Desktop Entry" and "=" in line:
                key, value = line.split("=", 1)
                entry[key.strip()] = value.strip()
    return entry
