# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""Typed queries over desktop entry files, through libtolvane-glib.

An :class:`Entry` is a handle on one parsed desktop entry file. Make one
from a path, a buffer or a GLib.KeyFile, ask it questions, then drop it.
Text comes back as ``str`` and lists as ``list[str]``, with ``None`` for
absent; booleans are ``bool``. A file that does not load raises
:class:`LoadError` with GLib's reason, and nothing is logged.

The module calls the C library through ctypes: it needs the shared library
``libtolvane-glib.so.1`` where the dynamic loader finds it, and nothing to
be compiled.
"""

from __future__ import annotations

import ctypes
import os
from ctypes import POINTER, byref, c_bool, c_char_p, c_int, c_size_t, c_void_p
from typing import TYPE_CHECKING, Union

if TYPE_CHECKING:
    from gi.repository import GLib

__all__ = ["Entry", "LoadError", "DESKTOP_GROUP"]

DESKTOP_GROUP = "Desktop Entry"

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class _GError(ctypes.Structure):
    _fields_ = [("domain", ctypes.c_uint32), ("code", c_int), ("message", c_char_p)]


try:
    _glib = ctypes.CDLL("libglib-2.0.so.0")
    _lib = ctypes.CDLL("libtolvane-glib.so.1")
except OSError as _error:
    raise ImportError(
        f"tolvane needs libtolvane-glib.so.1 where the dynamic loader finds it: {_error}"
    ) from _error


def _declare(library, name, restype, *argtypes):
    function = getattr(library, name)
    function.restype = restype
    function.argtypes = argtypes
    return function


_strv = POINTER(c_char_p)
_error_p = POINTER(POINTER(_GError))

# GLib, for loading (so that the caller gets GLib's reason rather than a
# logged warning) and for freeing what the library hands over.
_g_free = _declare(_glib, "g_free", None, c_void_p)
_g_strfreev = _declare(_glib, "g_strfreev", None, _strv)
_g_error_free = _declare(_glib, "g_error_free", None, POINTER(_GError))
_g_quark_to_string = _declare(_glib, "g_quark_to_string", c_char_p, ctypes.c_uint32)
_g_key_file_new = _declare(_glib, "g_key_file_new", c_void_p)
_g_key_file_unref = _declare(_glib, "g_key_file_unref", None, c_void_p)
_g_key_file_load_from_file = _declare(
    _glib, "g_key_file_load_from_file", c_int, c_void_p, c_char_p, c_int, _error_p
)
_g_key_file_load_from_data = _declare(
    _glib,
    "g_key_file_load_from_data",
    c_int,
    c_void_p,
    c_char_p,
    c_size_t,
    c_int,
    _error_p,
)

# Every C function the module calls, by the kind of its result. The
# library's booleans are C's one-byte bool, which is ctypes' c_bool.
_new_from_keyfile = _declare(_lib, "g_corvel_entry_new_from_keyfile", c_void_p, c_void_p)
_unref = _declare(_lib, "g_corvel_entry_unref", None, c_void_p)

_TEXT = (
    "get_app_type get_version get_name_unlocalized get_generic_name get_comment "
    "get_icon get_try_exec get_exec get_path get_startup_wm_class get_url "
    "get_x_vorlo_service get_service_exec x_vorlo_object_path get_x_vorlo_method "
    "get_x_orvo_single_instance get_app_name get_app_orgname get_sandboxing "
    "get_exec_dbus get_data_directory get_application_id get_start_group"
)
_LIST = (
    "get_only_show_in get_not_show_in get_mime_type get_categories "
    "get_app_permissions groups"
)
_BOOL = (
    "get_no_display get_hidden get_startup_notify get_terminal "
    "get_support_mime_parents"
)
_c: dict[str, ctypes._CFuncPtr] = {}
for _name in _TEXT.split():
    _c[_name] = _declare(_lib, "g_corvel_entry_" + _name, c_void_p, c_void_p)
for _name in _LIST.split():
    _c[_name] = _declare(_lib, "g_corvel_entry_" + _name, _strv, c_void_p, POINTER(c_size_t))
for _name in _BOOL.split():
    _c[_name] = _declare(_lib, "g_corvel_entry_" + _name, c_bool, c_void_p)
for _name, _restype, _args in (
    ("value", c_void_p, (c_char_p, c_char_p)),
    ("get_locale_string", c_void_p, (c_char_p, c_char_p)),
    ("app_str_value", c_void_p, (c_char_p,)),
    ("strv_value", _strv, (c_char_p, c_char_p, POINTER(c_size_t))),
    ("group_keys", _strv, (c_char_p, POINTER(c_size_t))),
    ("app_strv_value", _strv, (c_char_p, POINTER(c_size_t))),
    ("bool_value", c_bool, (c_char_p, c_char_p)),
    ("contains", c_bool, (c_char_p, c_char_p)),
    ("contains_group", c_bool, (c_char_p,)),
    ("app_bool_value", c_bool, (c_char_p,)),
):
    _c[_name] = _declare(_lib, "g_corvel_entry_" + _name, _restype, c_void_p, *_args)
del _name, _restype, _args

#: The names of the library's functions that the module calls.
BOUND_FUNCTIONS = frozenset(
    ["g_corvel_entry_new_from_keyfile", "g_corvel_entry_unref"]
    + ["g_corvel_entry_" + name for name in _c]
)

_string_at = ctypes.string_at


def _text(pointer: int | None) -> str | None:
    if pointer is None:
        return None
    try:
        return _string_at(pointer).decode("utf-8", "surrogateescape")
    finally:
        _g_free(pointer)


def _list(function, *args) -> list[str] | None:
    length = c_size_t()
    array = function(*args, byref(length))
    if not array:
        return None
    try:
        return [s.decode("utf-8", "surrogateescape") for s in array[: length.value]]
    finally:
        _g_strfreev(array)


def _name(name: str) -> bytes:
    if not isinstance(name, str):
        raise TypeError(f"expected str, got {type(name).__name__}")
    encoded = name.encode("utf-8", "surrogateescape")
    if b"\0" in encoded:
        raise ValueError("embedded null character")
    return encoded


def _group(group: str | None) -> bytes | None:
    return None if group is None else _name(group)


class LoadError(Exception):
    """A file or buffer that does not load as a desktop entry.

    :attr:`message` is GLib's reason, :attr:`domain` and :attr:`code` the
    domain (such as ``"g-key-file-error-quark"`` or ``"g-file-error-quark"``)
    and code of GLib's error, and :attr:`path` the file, or ``None`` for a
    buffer. ``str(error)`` reads as the library's own warning would:
    ``Could not load desktop entry from "PATH": REASON``.
    """

    def __init__(self, message: str, domain: str, code: int, path: str | None = None) -> None:
        source = "data" if path is None else f'"{path}"'
        super().__init__(f"Could not load desktop entry from {source}: {message}")
        self.message = message
        self.domain = domain
        self.code = code
        self.path = path


def _take_error(error, path: bytes | None) -> LoadError:
    e = error.contents
    raised = LoadError(
        e.message.decode("utf-8", "replace"),
        _g_quark_to_string(e.domain).decode(),
        e.code,
        None if path is None else os.fsdecode(path),
    )
    _g_error_free(error)
    return raised


class Entry:
    """One parsed desktop entry file.

    Make one with :meth:`from_file`, :meth:`from_bytes` or
    :meth:`from_keyfile`; it is released when Python drops it. Results are
    copies: they outlive the entry. Group and key names are read and never
    kept.
    """

    __slots__ = ("_ptr",)

    def __init__(self) -> None:
        raise TypeError("use Entry.from_file, Entry.from_bytes or Entry.from_keyfile")

    def __del__(self) -> None:
        # The handle is unset when a constructor failed.
        _unref(getattr(self, "_ptr", None))

    @classmethod
    def _adopt(cls, key_file: int) -> Entry:
        entry = object.__new__(cls)
        entry._ptr = _new_from_keyfile(key_file)
        return entry

    # Lifecycle

    @classmethod
    def from_file(cls, path: PathLike) -> Entry:
        """Loads the file at ``path``.

        Raises :class:`LoadError` with GLib's reason if the file cannot be
        read or parsed; nothing is logged.
        """
        encoded = os.fsencode(path)
        key_file = _g_key_file_new()
        try:
            error = POINTER(_GError)()
            if not _g_key_file_load_from_file(key_file, encoded, 0, byref(error)):
                raise _take_error(error, encoded)
            return cls._adopt(key_file)
        finally:
            _g_key_file_unref(key_file)

    @classmethod
    def from_bytes(cls, data: bytes | bytearray | memoryview | str) -> Entry:
        """Parses a desktop entry held in memory; ``data`` is not kept.

        A ``str`` is read as UTF-8. Raises :class:`LoadError` with GLib's
        reason if the text does not parse; nothing is logged.
        """
        if isinstance(data, str):
            data = data.encode("utf-8", "surrogateescape")
        elif not isinstance(data, bytes):
            data = bytes(data)
        key_file = _g_key_file_new()
        try:
            error = POINTER(_GError)()
            if not _g_key_file_load_from_data(key_file, data, len(data), 0, byref(error)):
                raise _take_error(error, None)
            return cls._adopt(key_file)
        finally:
            _g_key_file_unref(key_file)

    @classmethod
    def from_keyfile(cls, key_file: GLib.KeyFile) -> Entry:
        """Creates an entry on a PyGObject ``GLib.KeyFile``.

        The entry takes its own reference on the key file and shares it, so
        changes the caller makes later are seen through the entry.
        """
        return cls._adopt(_keyfile_pointer(key_file))

    # Queries by group and key

    def value(self, group: str | None, key: str) -> str | None:
        """Reads ``key`` of ``group`` as text, with escapes such as ``\\n`` decoded.

        ``None`` if the group or key is missing; a ``None`` group gives
        ``None`` at once.
        """
        return _text(_c["value"](self._ptr, _group(group), _name(key)))

    def strv_value(self, group: str | None, key: str) -> list[str] | None:
        """Reads ``key`` of ``group`` as a list of strings separated by ``;``.

        ``None`` if the group or key is missing; a ``None`` group gives
        ``None`` at once.
        """
        return _list(_c["strv_value"], self._ptr, _group(group), _name(key))

    def bool_value(self, group: str | None, key: str) -> bool:
        """Reads ``key`` of ``group`` as a boolean.

        True if the key is present and reads as true; false if it reads as
        false, is missing or is not a boolean. A ``None`` group gives false.
        """
        return _c["bool_value"](self._ptr, _group(group), _name(key))

    def locale_string(self, group: str, key: str) -> str | None:
        """Reads ``key`` of ``group`` in the language that was current when
        the entry was loaded, or untranslated if it has no such translation.

        ``None`` if the group or key is missing.
        """
        return _text(_c["get_locale_string"](self._ptr, _name(group), _name(key)))

    def has_key(self, group: str, key: str) -> bool:
        """Tells whether ``group`` has ``key``, whatever its value."""
        return _c["contains"](self._ptr, _name(group), _name(key))

    def has_group(self, group: str) -> bool:
        """Tells whether the file has ``group``."""
        return _c["contains_group"](self._ptr, _name(group))

    def keys(self, group: str) -> list[str] | None:
        """Lists the keys of ``group`` in file order, with the translations
        kept at load: those into the current languages, such as ``Name[de]``
        under ``LANGUAGE=de``. Translations into other languages are not
        listed. ``None`` if the group is missing.
        """
        return _list(_c["group_keys"], self._ptr, _name(group))

    @property
    def groups(self) -> list[str]:
        """The groups of the file in file order."""
        return _list(_c["groups"], self._ptr) or []

    @property
    def start_group(self) -> str | None:
        """The first group of the file, usually "Desktop Entry"; ``None`` if
        the file has no group.
        """
        return _text(_c["get_start_group"](self._ptr))

    # "Desktop Entry" text

    @property
    def app_type(self) -> str | None:
        """Reads "Type" from the "Desktop Entry" group."""
        return _text(_c["get_app_type"](self._ptr))

    @property
    def version(self) -> str | None:
        """Reads "Version" from the "Desktop Entry" group."""
        return _text(_c["get_version"](self._ptr))

    @property
    def name_unlocalized(self) -> str | None:
        """Reads "Name" from the "Desktop Entry" group, untranslated.

        For the translated name ask ``locale_string("Desktop Entry", "Name")``.
        """
        return _text(_c["get_name_unlocalized"](self._ptr))

    @property
    def generic_name(self) -> str | None:
        """Reads "GenericName" from the "Desktop Entry" group, untranslated."""
        return _text(_c["get_generic_name"](self._ptr))

    @property
    def comment(self) -> str | None:
        """Reads "Comment" from the "Desktop Entry" group, untranslated."""
        return _text(_c["get_comment"](self._ptr))

    @property
    def icon(self) -> str | None:
        """Reads "Icon" from the "Desktop Entry" group, untranslated."""
        return _text(_c["get_icon"](self._ptr))

    @property
    def try_exec(self) -> str | None:
        """Reads "TryExec" from the "Desktop Entry" group."""
        return _text(_c["get_try_exec"](self._ptr))

    @property
    def exec(self) -> str | None:
        """Reads "Exec" from the "Desktop Entry" group, field codes such as
        ``%U`` left in place.
        """
        return _text(_c["get_exec"](self._ptr))

    @property
    def path(self) -> str | None:
        """Reads "Path", the working directory, from the "Desktop Entry" group."""
        return _text(_c["get_path"](self._ptr))

    @property
    def startup_wm_class(self) -> str | None:
        """Reads "StartupWMClass" from the "Desktop Entry" group."""
        return _text(_c["get_startup_wm_class"](self._ptr))

    @property
    def url(self) -> str | None:
        """Reads "URL" from the "Desktop Entry" group."""
        return _text(_c["get_url"](self._ptr))

    @property
    def x_vorlo_service(self) -> str | None:
        """Reads "X-Vorlo-Service" from the "Desktop Entry" group."""
        return _text(_c["get_x_vorlo_service"](self._ptr))

    @property
    def service_exec(self) -> str | None:
        """Reads "X-Service-Exec" from the "Desktop Entry" group."""
        return _text(_c["get_service_exec"](self._ptr))

    @property
    def x_vorlo_object_path(self) -> str | None:
        """Reads "X-Vorlo-Object-Path" from the "Desktop Entry" group."""
        return _text(_c["x_vorlo_object_path"](self._ptr))

    @property
    def x_vorlo_method(self) -> str | None:
        """Reads "X-Vorlo-Method" from the "Desktop Entry" group."""
        return _text(_c["get_x_vorlo_method"](self._ptr))

    @property
    def x_orvo_single_instance(self) -> str | None:
        """Reads "X-Orvo-Signle-Instance", spelt as stored files spell it,
        from the "Desktop Entry" group, as raw text rather than a boolean.

        A key spelt "X-Orvo-Single-Instance" is not seen.
        """
        return _text(_c["get_x_orvo_single_instance"](self._ptr))

    # "Desktop Entry" lists

    @property
    def only_show_in(self) -> list[str] | None:
        """Reads "OnlyShowIn", desktop names, from the "Desktop Entry" group."""
        return _list(_c["get_only_show_in"], self._ptr)

    @property
    def not_show_in(self) -> list[str] | None:
        """Reads "NotShowIn", desktop names, from the "Desktop Entry" group."""
        return _list(_c["get_not_show_in"], self._ptr)

    @property
    def mime_type(self) -> list[str] | None:
        """Reads "MimeType", the MIME types, from the "Desktop Entry" group."""
        return _list(_c["get_mime_type"], self._ptr)

    @property
    def categories(self) -> list[str] | None:
        """Reads "Categories" from the "Desktop Entry" group."""
        return _list(_c["get_categories"], self._ptr)

    # "Desktop Entry" booleans

    @property
    def no_display(self) -> bool:
        """Reads "NoDisplay" from the "Desktop Entry" group: true only if the
        key is present and reads as true.
        """
        return _c["get_no_display"](self._ptr)

    @property
    def hidden(self) -> bool:
        """Reads "Hidden" from the "Desktop Entry" group: true only if the key
        is present and reads as true.
        """
        return _c["get_hidden"](self._ptr)

    @property
    def startup_notify(self) -> bool:
        """Reads "StartupNotify" from the "Desktop Entry" group: true only if
        the key is present and reads as true.
        """
        return _c["get_startup_notify"](self._ptr)

    @property
    def terminal(self) -> bool:
        """Reads "Terminal" from the "Desktop Entry" group: true only if the
        key is present and reads as true.
        """
        return _c["get_terminal"](self._ptr)

    @property
    def support_mime_parents(self) -> bool:
        """Reads "SupportMimeParents" from the "Desktop Entry" group, with its
        own default: true if the group exists without the key; false if the
        group is missing or the value is not a boolean.
        """
        return _c["get_support_mime_parents"](self._ptr)

    # Application section

    @property
    def app_name(self) -> str | None:
        """Reads "ApplicationName" from the application section."""
        return _text(_c["get_app_name"](self._ptr))

    @property
    def app_orgname(self) -> str | None:
        """Reads "OrganizationName" from the application section."""
        return _text(_c["get_app_orgname"](self._ptr))

    @property
    def sandboxing(self) -> str | None:
        """Reads "Sandboxing", the confinement mode, from the application
        section.
        """
        return _text(_c["get_sandboxing"](self._ptr))

    @property
    def exec_dbus(self) -> str | None:
        """Reads "ExecDBus", the D-Bus exec line, from the application section."""
        return _text(_c["get_exec_dbus"](self._ptr))

    @property
    def data_directory(self) -> str | None:
        """Reads "DataDirectory" from the application section."""
        return _text(_c["get_data_directory"](self._ptr))

    @property
    def app_permissions(self) -> list[str] | None:
        """Reads "Permissions" from the application section."""
        return _list(_c["get_app_permissions"], self._ptr)

    def app_str_value(self, key: str) -> str | None:
        """Reads ``key`` from the application section as text; ``None`` if the
        section or the key is missing.
        """
        return _text(_c["app_str_value"](self._ptr, _name(key)))

    def app_strv_value(self, key: str) -> list[str] | None:
        """Reads ``key`` from the application section as a list of strings;
        ``None`` if the section or the key is missing.
        """
        return _list(_c["app_strv_value"], self._ptr, _name(key))

    def app_bool_value(self, key: str) -> bool:
        """Reads ``key`` from the application section as a boolean: true only
        if the section has the key and it reads as true.
        """
        return _c["app_bool_value"](self._ptr, _name(key))

    @property
    def application_id(self) -> str | None:
        """The application id: "OrganizationName", a full stop and
        "ApplicationName" from the application section.

        ``None`` if either name is missing. An empty name counts as present.
        The names are not checked: validate the id before building a path or
        bus name from it.
        """
        return _text(_c["get_application_id"](self._ptr))


_key_file_type = None


def _keyfile_pointer(key_file) -> int:
    """The GKeyFile inside a PyGObject GLib.KeyFile.

    PyGObject keeps a boxed value's pointer and GType right after the
    object header (its public PyGBoxed record); the GType is checked, so a
    different layout is refused rather than misread.
    """
    global _key_file_type
    try:
        from gi.repository import GLib
    except ImportError as error:
        raise TypeError("Entry.from_keyfile needs PyGObject") from error
    if not isinstance(key_file, GLib.KeyFile):
        raise TypeError(f"expected GLib.KeyFile, got {type(key_file).__name__}")
    if _key_file_type is None:
        gobject = ctypes.CDLL("libgobject-2.0.so.0")
        _key_file_type = _declare(gobject, "g_key_file_get_type", c_size_t)()
    base = id(key_file) + object.__basicsize__
    pointer = c_void_p.from_address(base).value
    gtype = c_size_t.from_address(base + ctypes.sizeof(c_void_p)).value
    if gtype != _key_file_type or not pointer:
        raise TypeError("this PyGObject keeps GLib.KeyFile in an unknown layout")
    return pointer
