# A GTK 3 text view that holds the focus in end-to-end tests. Its text is written, as UTF-8, to
# the file named by the first argument when asked. Commands on stdin: "save", "clear", "focused?"
# (answers "yes" or "no"), "quit". Prints "ready <window id>" with the id of its top-level
# window, and "ok" after each other command.

import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401

out = sys.argv[1]
window = Gtk.Window(title="gtk text")
window.set_default_size(400, 300)
view = Gtk.TextView()
window.add(view)
window.connect("destroy", Gtk.main_quit)


def answer(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def save():
    buffer = view.get_buffer()
    text = buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)
    with open(out + ".part", "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(out + ".part", out)


def on_command(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    command = line.strip()
    if command == "save":
        save()
    elif command == "clear":
        view.get_buffer().set_text("")
    elif command == "focused?":
        answer("yes" if window.is_active() and view.has_focus() else "no")
        return True
    elif command == "quit":
        Gtk.main_quit()
        return False
    answer("ok")
    return True


def on_mapped(widget, event):
    answer("ready %d" % window.get_window().get_xid())
    window.disconnect(mapped)
    return False


mapped = window.connect("map-event", on_mapped)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_command)
window.show_all()
view.grab_focus()
Gtk.main()
