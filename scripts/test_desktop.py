"""A desktop of the tests' own, so that nothing a test starts takes its
behaviour from the machine's desktop: its default browser, mail program and
file manager, its GTK and dconf settings, its session and accessibility
buses, its locale and display.

Every program a test starts gets environment(folder): stand-in handlers for
web addresses (http, https), mailto: and tel: addresses and files (folders
and the common document types), each a desktop entry whose command only
records what it was given in folder/hand-offs.log, and made the defaults by
the only mimeapps.list the program can see. The machine's data and
configuration folders stay visible (the MIME database, GSettings schemas,
icons, openbox's configuration) through mirrors that leave out their
applications and default handlers, so that no installed program can be
picked. A test that wants a desktop of its own puts its folders in front of
machine_data_dirs() (tests/e2e/test_user_browser.py)."""

import atexit
import os
import shutil
import stat
import tempfile

LOG_NAME = "hand-offs.log"

# (desktop file id, the name a user would read, the MIME types it takes,
# the word its records begin with)
STAND_INS = (
    ("velmaro-stand-in-browser.desktop", "测试桌面的浏览器", "browser",
     ("x-scheme-handler/http", "x-scheme-handler/https", "text/html",
      "application/xhtml+xml")),
    ("velmaro-stand-in-mail.desktop", "测试桌面的邮件程序", "mail",
     ("x-scheme-handler/mailto", "x-scheme-handler/tel")),
    ("velmaro-stand-in-files.desktop", "测试桌面的文件管理器", "files",
     ("inode/directory", "application/pdf", "text/plain", "image/jpeg", "image/png",
      "image/gif", "application/zip", "application/x-rar", "application/x-7z-compressed",
      "application/msword", "application/vnd.ms-excel", "application/vnd.ms-powerpoint",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
      "application/vnd.openxmlformats-officedocument.presentationml.presentation",
      "video/mp4", "audio/mpeg", "application/octet-stream")),
)

# What would carry the machine's desktop, session or settings into a test.
CUT_VARIABLES = (
    "BROWSER", "MAILER", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "XDG_SESSION_TYPE",
    "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
    "MATE_DESKTOP_SESSION_ID", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
    "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "GTK_THEME", "GTK_MODULES", "GTK3_MODULES",
    "GTK_IM_MODULE", "GTK2_RC_FILES", "GTK_RC_FILES", "GDK_SCALE", "GDK_DPI_SCALE",
    "XMODIFIERS", "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "LANGUAGE",
    "GIO_LAUNCHED_DESKTOP_FILE", "GIO_LAUNCHED_DESKTOP_FILE_PID", "GSETTINGS_BACKEND",
    "DCONF_PROFILE", "XAUTHORITY", "XDG_DOWNLOAD_DIR",
)

# The machine's folders as they were before any test desktop replaced them
# (a test desktop made inside another mirrors the machine's, not the mirrors).
MACHINE_DATA = "VELMARO_TEST_MACHINE_DATA_DIRS"
MACHINE_CONFIG = "VELMARO_TEST_MACHINE_CONFIG_DIRS"

_mirrors = {}


def _machine_dirs(env, own, standard, default):
    return [d for d in (env.get(own) or env.get(standard) or default).split(":") if d]


def _mirror(folders, left_out, prefix):
    """A folder per machine folder with a link to each of its entries but
    those that `left_out` names; made once per process."""
    key = (tuple(folders), prefix)
    if key not in _mirrors:
        root = tempfile.mkdtemp(prefix=prefix)
        atexit.register(shutil.rmtree, root, True)
        made = []
        for i, folder in enumerate(folders):
            if not os.path.isdir(folder):
                continue
            mirror = os.path.join(root, str(i))
            os.mkdir(mirror)
            for entry in os.listdir(folder):
                if not left_out(entry):
                    os.symlink(os.path.join(folder, entry), os.path.join(mirror, entry))
            made.append(mirror)
        _mirrors[key] = made
    return _mirrors[key]


def machine_data_dirs(env=None):
    """XDG_DATA_DIRS of the machine without its applications: a list."""
    env = os.environ if env is None else env
    return _mirror(_machine_dirs(env, MACHINE_DATA, "XDG_DATA_DIRS", "/usr/local/share:/usr/share"),
                   lambda entry: entry == "applications", "velmaro-test-data-")


def machine_config_dirs(env=None):
    """XDG_CONFIG_DIRS of the machine without its default handlers, GTK
    settings and autostarted programs: a list."""
    env = os.environ if env is None else env
    return _mirror(_machine_dirs(env, MACHINE_CONFIG, "XDG_CONFIG_DIRS", "/etc/xdg"),
                   lambda entry: (entry.endswith("mimeapps.list") or entry.startswith("gtk-")
                                  or entry == "autostart"), "velmaro-test-config-")


def _desktop_entry(command, log_path, name, word, types):
    # Exec's arguments quoted as desktop entries quote them.
    def quoted(text):
        return '"%s"' % "".join("\\" + c if c in '"`$\\' else c for c in text)
    return ("[Desktop Entry]\nType=Application\nName=%s\nExec=%s %s %s %%U\n"
            "MimeType=%s;\nNoDisplay=true\n"
            % (name, quoted(command), quoted(log_path), word, ";".join(types)))


RECORDER = """#!/bin/sh
# A stand-in of the test desktop: records what it was given, one line
# (the kind of program, then the arguments, tab-separated), and ends at once
# as a program that hands its work to an instance already running does.
log=$1; shift
line=$1; shift
for arg in "$@"; do line="$line	$arg"; done
printf '%s\\n' "$line" >> "$log"
"""


def environment(folder, base=None):
    """The environment for a program of a test: `base` (default: ours)
    without what would carry the machine's desktop into it, with the stand-in
    handlers made in `folder` (which must exist) and a locale and settings of
    the test's own. HOME and the XDG_*_HOME folders are the caller's."""
    base = dict(os.environ if base is None else base)
    data_dirs, config_dirs = machine_data_dirs(base), machine_config_dirs(base)
    env = {k: v for k, v in base.items() if k not in CUT_VARIABLES and not k.startswith("LC_")}
    env.setdefault(MACHINE_DATA, base.get(MACHINE_DATA) or base.get("XDG_DATA_DIRS")
                   or "/usr/local/share:/usr/share")
    env.setdefault(MACHINE_CONFIG, base.get(MACHINE_CONFIG) or base.get("XDG_CONFIG_DIRS")
                   or "/etc/xdg")
    desktop = os.path.join(folder, "desktop")
    applications = os.path.join(desktop, "applications")
    os.makedirs(applications, exist_ok=True)
    recorder = os.path.join(desktop, "record-hand-off")
    with open(recorder, "w", encoding="utf-8") as f:
        f.write(RECORDER)
    os.chmod(recorder, stat.S_IRWXU)
    log_path = os.path.join(folder, LOG_NAME)
    defaults = []
    for desktop_id, name, word, types in STAND_INS:
        with open(os.path.join(applications, desktop_id), "w", encoding="utf-8") as f:
            f.write(_desktop_entry(recorder, log_path, name, word, types))
        defaults += ["%s=%s" % (t, desktop_id) for t in types]
    with open(os.path.join(applications, "mimeapps.list"), "w", encoding="utf-8") as f:
        f.write("[Default Applications]\n" + "\n".join(defaults) + "\n")
    # dconf: the user's own database only, none of the machine's defaults.
    profile = os.path.join(desktop, "dconf-profile")
    with open(profile, "w", encoding="utf-8") as f:
        f.write("user-db:user\n")
    env.update(XDG_DATA_DIRS=":".join([desktop] + data_dirs),
               XDG_CONFIG_DIRS=":".join(config_dirs),
               DCONF_PROFILE=profile, LANG="C.UTF-8", NO_AT_BRIDGE="1", GDK_BACKEND="x11")
    return env


def hand_offs(folder):
    """What the stand-ins were given, oldest first: [(kind, [argument, ...])]."""
    try:
        with open(os.path.join(folder, LOG_NAME), encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    return [(fields[0], fields[1:]) for fields in (line.split("\t") for line in lines)]
