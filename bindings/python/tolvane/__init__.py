# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""Typed queries over desktop entry files, through libtolvane-glib and
libtolvane-launcher.

An :class:`Entry` is a handle on one parsed desktop entry file. Make one
from a path, a buffer or a GLib.KeyFile, ask it questions, then drop it.
Text comes back as ``str`` and lists as ``list[str]``, with ``None`` for
absent; booleans are ``bool``. A file that does not load raises
:class:`LoadError` with the library's reason, and nothing is logged.
:func:`applications` and :func:`autostart` list the desktop entries a
launcher and a session read.

The rules behind each answer are the C libraries', and this module keeps
no copy of them: loading, languages, the walk, should-show and the Exec
line are libtolvane-launcher's (its chapter of the reference, and
tolvane-launcher(3)); the queries are libtolvane-glib's (tolvane-glib(3)).
Each property and method names the function it calls. The docstrings say
only what is particular to Python: types, exceptions, defaults.

The module calls the C libraries through ctypes: it needs
``libtolvane-glib.so.1`` and ``libtolvane-launcher.so.0`` where the dynamic
loader finds them, and nothing to be compiled.
"""

from __future__ import annotations

import ctypes
import errno
import importlib
import os
import sys
from ctypes import POINTER, c_bool, c_char_p, c_int, c_size_t, c_void_p
from typing import (
    TYPE_CHECKING,
    Any,
    Callable,
    Generic,
    Iterable,
    Iterator,
    List,
    NamedTuple,
    NoReturn,
    Optional,
    Tuple,
    TypeVar,
    Union,
    overload,
)

if TYPE_CHECKING:
    import inspect

# PyGObject's GLib.KeyFile. gi ships no type hints, so to a type checker it
# is Any whatever it is called here; this spares the module an import of gi.
_KeyFile = Any

__all__ = [
    "DESKTOP_GROUP",
    "MIME_ERROR_DOMAIN",
    "Entry",
    "LoadError",
    "MimeApp",
    "MimeError",
    "MissingFileError",
    "Monitor",
    "Problem",
    "add_association",
    "applications",
    "apps_for_type",
    "explain_apps_for_type",
    "autostart",
    "default_for_type",
    "lookup",
    "mime_parents",
    "remove_association",
    "reset_associations",
    "set_default_for_type",
    "type_for_name",
    "unalias",
    "validate",
]

#: The version of libtolvane-glib this module comes with.
__version__ = "0.1.9"

DESKTOP_GROUP = "Desktop Entry"

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
#: Where folders are asked for: one folder, or several, most important
#: first. A ``str``, ``bytes`` or path-like is one folder, never a sequence
#: of one-letter folders.
Folders = Union[PathLike, Iterable[PathLike]]
#: The current desktops: names, most important first, or one ``str`` of
#: them separated by ``:`` as in ``$XDG_CURRENT_DESKTOP``.
Desktops = Union[str, Iterable[str]]


class _GError(ctypes.Structure):
    _fields_ = [("domain", ctypes.c_uint32), ("code", c_int), ("message", c_char_p)]


class _Owned(c_char_p):
    """A string the caller frees: as a restype, ctypes hands over the pointer
    with the text, where a plain c_char_p would copy the text and lose the
    pointer."""


try:
    _glib = ctypes.CDLL("libglib-2.0.so.0")
    _lib = ctypes.CDLL("libtolvane-glib.so.1")
    _launcher = ctypes.CDLL("libtolvane-launcher.so.0")
except OSError as _error:
    raise ImportError(
        "tolvane needs libtolvane-glib.so.1 and libtolvane-launcher.so.0 where the "
        f"dynamic loader finds them: {_error}"
    ) from _error

_bound: set[str] = set()


def _declare(library: ctypes.CDLL, name: str, restype: Any, *argtypes: Any) -> Any:
    function = getattr(library, name)
    function.restype = restype
    function.argtypes = argtypes
    if library is _lib or library is _launcher:
        _bound.add(name)
    return function


def _corvel(name: str, restype: Any, *argtypes: Any) -> Any:
    return _declare(_lib, "g_corvel_entry_" + name, restype, c_void_p, *argtypes)


_strv = POINTER(c_char_p)
# An error location is passed as it is: for a POINTER argument ctypes
# applies byref() itself, quicker than a call of byref().
_ErrorLocation = POINTER(_GError)
_error_p = POINTER(_ErrorLocation)

# GLib, for freeing what the libraries hand over, and for reading their
# errors. g_free takes only _Owned strings, which ctypes passes on
# unconverted when no argtypes are set: measurably quicker on every text
# answer.
_g_free = _glib.g_free
_g_free.restype = None
_g_strfreev = _declare(_glib, "g_strfreev", None, _strv)
_g_error_free = _declare(_glib, "g_error_free", None, POINTER(_GError))
_g_quark_to_string = _declare(_glib, "g_quark_to_string", c_char_p, ctypes.c_uint32)
_KEEP_TRANSLATIONS = 1 << 1  # G_KEY_FILE_KEEP_TRANSLATIONS

# The core's functions other than the fixed-key accessors, which the
# property classes below declare. Its booleans are C's one-byte bool, which
# is ctypes' c_bool.
_new_from_keyfile = _declare(_lib, "g_corvel_entry_new_from_keyfile", c_void_p, c_void_p)
_unref = _declare(_lib, "g_corvel_entry_unref", None, c_void_p)
_value = _corvel("value", _Owned, c_char_p, c_char_p)
_locale_string = _corvel("get_locale_string", _Owned, c_char_p, c_char_p)
_app_str_value = _corvel("app_str_value", _Owned, c_char_p)
_strv_value = _corvel("strv_value", _strv, c_char_p, c_char_p, POINTER(c_size_t))
_group_keys = _corvel("group_keys", _strv, c_char_p, POINTER(c_size_t))
_groups = _corvel("groups", _strv, POINTER(c_size_t))
_app_strv_value = _corvel("app_strv_value", _strv, c_char_p, POINTER(c_size_t))
_bool_value = _corvel("bool_value", c_bool, c_char_p, c_char_p)
_contains = _corvel("contains", c_bool, c_char_p, c_char_p)
_contains_group = _corvel("contains_group", c_bool, c_char_p)
_app_bool_value = _corvel("app_bool_value", c_bool, c_char_p)
_start_group = _corvel("get_start_group", _Owned)

# The launcher's functions. Its booleans are gboolean, an int. Enums
# (GKeyFileFlags, TolvaneWalkKind, TolvaneExecFlags) are ints too.
_load = _declare(_launcher, "tolvane_entry_load", c_void_p, c_char_p, c_int, _error_p)
_load_data = _declare(
    _launcher, "tolvane_entry_load_data", c_void_p, c_char_p, c_size_t, c_int, _error_p
)
_any_locale_string = _declare(
    _launcher, "tolvane_entry_locale_string", _Owned, c_void_p, c_char_p, c_char_p, c_char_p
)
_any_locale_string_list = _declare(
    _launcher,
    "tolvane_entry_locale_string_list",
    _strv,
    c_void_p,
    c_char_p,
    c_char_p,
    c_char_p,
    POINTER(c_size_t),
)
# The error is a pointer (an int, or None) rather than a POINTER(_GError):
# ctypes then makes no object for it on each call, and it is NULL on all
# but the walk's troubles.
_WalkFunc = ctypes.CFUNCTYPE(c_int, c_char_p, c_char_p, c_void_p, c_void_p)
_walk = _declare(_launcher, "tolvane_walk", None, c_int, _strv, _WalkFunc, c_void_p)
_WALK_APPLICATIONS, _WALK_AUTOSTART = 0, 1  # TolvaneWalkKind
_should_show: Callable[[int, Any], int] = _declare(
    _launcher, "tolvane_entry_should_show", c_int, c_void_p, _strv
)
_should_autostart: Callable[[int, Any], int] = _declare(
    _launcher, "tolvane_entry_should_autostart", c_int, c_void_p, _strv
)
_get_show_in: Callable[[int, Any], int] = _declare(
    _launcher, "tolvane_entry_get_show_in", c_int, c_void_p, _strv
)
_try_exec: Callable[[int], int] = _declare(_launcher, "tolvane_entry_try_exec", c_int, c_void_p)
_commands = POINTER(_strv)
_exec_argv = _declare(
    _launcher,
    "tolvane_entry_exec_argv",
    _commands,
    c_void_p,
    c_char_p,
    _strv,
    c_char_p,
    c_int,
    _error_p,
)
_exec_argv_free = _declare(_launcher, "tolvane_exec_argv_free", None, _commands)
_lookup = _declare(_launcher, "tolvane_lookup", _Owned, c_int, c_char_p)
_mime_unalias = _declare(_launcher, "tolvane_mime_unalias", _Owned, c_char_p)
_mime_parents = _declare(_launcher, "tolvane_mime_parents", _strv, c_char_p)
_mime_type_for_name = _declare(_launcher, "tolvane_mime_type_for_name", _Owned, c_char_p)
_mime_default = _declare(_launcher, "tolvane_mime_default", _Owned, c_char_p, _strv)
_mime_apps = _declare(_launcher, "tolvane_mime_apps", _strv, c_char_p, _strv, c_int)
_mime_set_default = _declare(
    _launcher, "tolvane_mime_set_default", c_int, c_char_p, c_char_p, _error_p
)
_mime_add = _declare(_launcher, "tolvane_mime_add", c_int, c_char_p, c_char_p, _error_p)
_mime_remove = _declare(_launcher, "tolvane_mime_remove", c_int, c_char_p, c_char_p, _error_p)
_mime_reset = _declare(_launcher, "tolvane_mime_reset", c_int, c_char_p, _error_p)
_mime_error_quark = _declare(_launcher, "tolvane_mime_error_quark", ctypes.c_uint32)
_mime_explain = _declare(
    _launcher,
    "tolvane_mime_explain",
    c_int,
    c_char_p,
    _strv,
    c_char_p,
    POINTER(c_int),
    POINTER(_Owned),
    POINTER(_Owned),
)
_MIME_REASONS = ("default", "added", "listed")  # TolvaneMimeReason
_MIME_APPS = {"all": 0, "recommended": 1, "fallback": 2}  # TolvaneMimeApps
_EXEC_STRICT = 1 << 0  # TolvaneExecFlags
_MonitorFunc = ctypes.CFUNCTYPE(None, c_char_p, c_char_p, c_void_p)
_monitor_new = _declare(_launcher, "tolvane_monitor_new", c_void_p, c_int, _strv, _error_p)
_monitor_get_fd = _declare(_launcher, "tolvane_monitor_get_fd", c_int, c_void_p)
_monitor_dispatch = _declare(
    _launcher, "tolvane_monitor_dispatch", None, c_void_p, _MonitorFunc, c_void_p
)
_monitor_free = _declare(_launcher, "tolvane_monitor_free", None, c_void_p)


class _Problem(ctypes.Structure):
    """TolvaneProblem's fields, which later versions only add to."""

    _fields_ = [
        ("severity", c_int),
        ("line", ctypes.c_uint),
        ("column", ctypes.c_uint),
        ("group", c_char_p),
        ("key", c_char_p),
        ("code", c_char_p),
        ("message", c_char_p),
    ]


_ProblemFunc = ctypes.CFUNCTYPE(None, POINTER(_Problem), c_void_p)
_validate = _declare(
    _launcher, "tolvane_validate", c_int, c_char_p, c_int, _ProblemFunc, c_void_p, _error_p
)
_validate_data = _declare(
    _launcher,
    "tolvane_validate_data",
    c_int,
    c_char_p,
    c_size_t,
    c_int,
    _ProblemFunc,
    c_void_p,
    _error_p,
)
_exec_check = _declare(_launcher, "tolvane_exec_check", c_int, c_void_p, c_char_p, c_int, _error_p)
_NO_HINTS, _NO_DEPRECATED = 1 << 0, 1 << 1  # TolvaneValidateFlags
_SEVERITIES = ("error", "warning", "hint")  # TolvaneProblemSeverity

_DESKTOP = DESKTOP_GROUP.encode()
# What os.fsencode and os.fsdecode do, without their calls on each path.
_FS_ENCODING, _FS_ERRORS = sys.getfilesystemencoding(), sys.getfilesystemencodeerrors()
_new = object.__new__


def _text(answer: _Owned) -> str | None:
    value = answer.value
    if value is None:
        return None
    _g_free(answer)
    return value.decode("utf-8", "surrogateescape")


def _strings(array: Any) -> list[str] | None:
    # To the NULL that ends it: quicker than asking for the length, which
    # would take a new c_size_t on every call, as ctypes lets other threads
    # run during the call.
    if not array:
        return None
    strings = []
    i = 0
    while True:
        item = array[i]
        if item is None:
            break
        strings.append(item.decode("utf-8", "surrogateescape"))
        i += 1
    _g_strfreev(array)
    return strings


def _name(name: str) -> bytes:
    if not isinstance(name, str):
        raise TypeError(f"expected str, got {type(name).__name__}")
    encoded = name.encode("utf-8", "surrogateescape")
    if b"\0" in encoded:
        raise ValueError("embedded null character")
    return encoded


def _group(group: str | None) -> bytes | None:
    return None if group is None else _name(group)


def _path(path: PathLike) -> bytes:
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("embedded null byte")
    return encoded


def _strv_of(items: list[bytes]) -> Any:
    """A NULL-terminated array of C strings; it holds on to ``items``."""
    return (c_char_p * (len(items) + 1))(*items)


def _desktops(desktops: Desktops | None) -> Any:
    if desktops is None:
        return None
    if isinstance(desktops, str):
        desktops = desktops.split(":")
    return _strv_of([_name(desktop) for desktop in desktops])


# The properties of the fixed-key accessors, one class for each kind. A
# getter calls its C function straight away: no lookup by name, and no
# other Python call on the way. `function` names the C function, which the
# tests match against common/accessors.def.

_T = TypeVar("_T")


class _Accessor(property, Generic[_T]):
    function: str

    def __init__(self, function: str, get: Callable[[Entry], _T], doc: str) -> None:
        text = f"{doc}: see {function}() in the library's reference."
        super().__init__(get, doc=text)
        # Before Python 3.12 a subclass of property drops the doc, and
        # help() shows the class's docstring for every property.
        self.__doc__ = text
        self.function = function

    if TYPE_CHECKING:

        @overload
        def __get__(self, entry: None, owner: type | None = None) -> _Accessor[_T]: ...

        @overload
        def __get__(self, entry: Entry, owner: type | None = None) -> _T: ...

        def __get__(self, entry: Entry | None, owner: type | None = None) -> Any: ...


class _Text(_Accessor[Optional[str]]):
    """A text accessor: ``str``, or ``None`` when absent."""

    def __init__(self, name: str, key: str) -> None:
        function: Callable[[int], _Owned] = _corvel(name, _Owned)
        free = _g_free

        def get(entry: Entry) -> str | None:
            answer = function(entry._ptr)
            value = answer.value
            if value is None:
                return None
            free(answer)
            return value.decode("utf-8", "surrogateescape")

        super().__init__("g_corvel_entry_" + name, get, f'"{key}" as text')


class _Translated(_Accessor[Optional[str]]):
    """A key of the "Desktop Entry" group in the current language."""

    def __init__(self, key: str) -> None:
        function: Callable[[int, bytes, bytes], _Owned] = _locale_string
        group, encoded, free = _DESKTOP, key.encode(), _g_free

        def get(entry: Entry) -> str | None:
            answer = function(entry._ptr, group, encoded)
            value = answer.value
            if value is None:
                return None
            free(answer)
            return value.decode("utf-8", "surrogateescape")

        super().__init__(
            "g_corvel_entry_get_locale_string", get, f'"{key}" in the current language'
        )


class _List(_Accessor[Optional[List[str]]]):
    """A list accessor: ``list[str]``, or ``None`` when absent."""

    def __init__(self, name: str, key: str) -> None:
        function: Callable[[int, Any], Any] = _corvel(name, _strv, POINTER(c_size_t))
        free = _g_strfreev

        def get(entry: Entry) -> list[str] | None:
            # _strings() written out: one Python call less on every list.
            array = function(entry._ptr, None)
            if not array:
                return None
            strings = []
            i = 0
            while True:
                item = array[i]
                if item is None:
                    break
                strings.append(item.decode("utf-8", "surrogateescape"))
                i += 1
            free(array)
            return strings

        super().__init__("g_corvel_entry_" + name, get, f'"{key}" as a list')


class _Bool(_Accessor[bool]):
    """A boolean accessor."""

    def __init__(self, name: str, key: str) -> None:
        function: Callable[[int], bool] = _corvel(name, c_bool)

        def get(entry: Entry) -> bool:
            return function(entry._ptr)

        super().__init__("g_corvel_entry_" + name, get, f'"{key}" as a boolean')


# The codes of GLib's file errors, in GFileError's order, as errno values.
_FILE_ERRORS = (
    "EXIST ISDIR ACCES NAMETOOLONG NOENT NOTDIR NXIO NODEV ROFS TXTBSY FAULT LOOP NOSPC "
    "NOMEM MFILE NFILE BADF INVAL PIPE AGAIN INTR IO PERM NOSYS"
).split()
_FILE_ERRNO: list[int] = [getattr(errno, "E" + name) for name in _FILE_ERRORS]
_FILE_NOENT = _FILE_ERRORS.index("NOENT")
_FILE_DOMAIN = "g-file-error-quark"


class LoadError(OSError):
    """A file or buffer that does not load as a desktop entry.

    :attr:`message` is the library's reason, unchanged (see
    tolvane_entry_load() for each case), :attr:`domain` and :attr:`code`
    the domain (such as ``"g-key-file-error-quark"`` or
    ``"g-file-error-quark"``) and code of its GError, and :attr:`path` the
    file, or ``None`` for a buffer. ``str(error)`` reads
    ``Could not load desktop entry from "PATH": REASON``. As an OSError,
    :attr:`errno` is set for GLib's file errors (``None`` otherwise),
    :attr:`strerror` is the reason and :attr:`filename` the path. A missing
    file raises :class:`MissingFileError`, a FileNotFoundError too.
    """

    def __init__(self, message: str, domain: str, code: int, path: str | None = None) -> None:
        source = "data" if path is None else f'"{path}"'
        super().__init__(f"Could not load desktop entry from {source}: {message}")
        self.message = message
        self.domain = domain
        self.code = code
        self.path = path
        if domain == _FILE_DOMAIN and 0 <= code < len(_FILE_ERRNO):
            self.errno = _FILE_ERRNO[code]
        self.strerror = message
        self.filename = path

    def __str__(self) -> str:
        return str(self.args[0])


class MissingFileError(LoadError, FileNotFoundError):
    """A file to load that does not exist: ``errno`` is ``ENOENT``."""


def _take_error(error: Any, path: bytes | None) -> LoadError:
    e = error.contents
    domain, code = _g_quark_to_string(e.domain).decode(), e.code
    message = e.message.decode("utf-8", "replace")
    _g_error_free(error)
    missing = domain == _FILE_DOMAIN and code == _FILE_NOENT
    return (MissingFileError if missing else LoadError)(
        message, domain, code, None if path is None else os.fsdecode(path)
    )


class _Constructors(type):
    """Entries come from Entry's class methods only."""

    def __call__(cls, *args: object, **kwargs: object) -> NoReturn:
        raise TypeError("use Entry.from_file, Entry.from_bytes or Entry.from_keyfile")

    # An empty call signature, which help() leaves out; inspect is imported
    # only when asked.
    @property
    def __signature__(cls) -> inspect.Signature:
        import inspect

        return inspect.Signature()


class Entry(metaclass=_Constructors):
    """One parsed desktop entry file, made by one of

        Entry.from_file(path, keep_translations=False)
        Entry.from_bytes(data, keep_translations=False)
        Entry.from_keyfile(key_file)

    It is released when Python drops it. Results are copies: they outlive
    the entry. Group and key names are read and never kept.
    """

    __slots__ = ("_ptr", "_path")

    _ptr: int
    _path: bytes | None

    def __del__(self) -> None:
        _unref(self._ptr)

    # Lifecycle

    @classmethod
    def from_file(cls, path: PathLike, keep_translations: bool = False) -> Entry:
        """Loads the file at ``path`` with tolvane_entry_load(), which says
        what loads and why the rest does not; it never blocks and logs
        nothing.

        ``path`` is a ``str``, ``bytes`` or path-like object; one with a
        null character raises ValueError, even when the part before it
        names a file. Translations are kept for the languages current now,
        or for every language with ``keep_translations``. Raises
        :class:`MissingFileError` if the file does not exist and
        :class:`LoadError` for every other reason, both with the library's
        message.
        """
        encoded = (
            path.encode(_FS_ENCODING, _FS_ERRORS) if isinstance(path, str) else os.fsencode(path)
        )
        if b"\0" in encoded:
            raise ValueError("embedded null byte")
        error = _ErrorLocation()
        pointer = _load(encoded, _KEEP_TRANSLATIONS if keep_translations else 0, error)
        if not pointer:
            raise _take_error(error, encoded)
        entry: Entry = _new(cls)
        entry._ptr = pointer
        entry._path = encoded
        return entry

    @classmethod
    def from_bytes(
        cls, data: bytes | bytearray | memoryview | str, keep_translations: bool = False
    ) -> Entry:
        """Parses a desktop entry held in memory with
        tolvane_entry_load_data(); ``data`` is not kept.

        A ``str`` is read as UTF-8; anything else must be a bytes-like
        object (TypeError otherwise). Translations as for :meth:`from_file`.
        Raises :class:`LoadError` with the library's message if the text
        does not parse or has no "Desktop Entry" group.
        """
        if isinstance(data, str):
            data = data.encode("utf-8", "surrogateescape")
        elif not isinstance(data, bytes):
            data = memoryview(data).tobytes()
        error = _ErrorLocation()
        flags = _KEEP_TRANSLATIONS if keep_translations else 0
        pointer = _load_data(data, len(data), flags, error)
        if not pointer:
            raise _take_error(error, None)
        entry: Entry = object.__new__(cls)
        entry._ptr = pointer
        entry._path = None
        return entry

    @classmethod
    def from_keyfile(cls, key_file: _KeyFile) -> Entry:
        """Creates an entry on a PyGObject ``GLib.KeyFile``
        (g_corvel_entry_new_from_keyfile()).

        The entry takes its own reference on the key file and shares it, so
        changes the caller makes later are seen through the entry. Nothing
        is checked: a key file without a "Desktop Entry" group makes an
        entry too, which never shows.
        """
        pointer = _new_from_keyfile(_keyfile_pointer(key_file))
        entry: Entry = object.__new__(cls)
        entry._ptr = pointer
        entry._path = None
        return entry

    @property
    def filename(self) -> str | None:
        """The file the entry was loaded from, as given to :meth:`from_file`;
        ``None`` for an entry made from a buffer or a key file."""
        return None if self._path is None else os.fsdecode(self._path)

    def __repr__(self) -> str:
        source = "no file" if self._path is None else repr(os.fsdecode(self._path))
        return f"<tolvane.Entry from {source}>"

    # Queries by group and key

    def value(self, group: str | None, key: str) -> str | None:
        """Reads ``key`` of ``group`` as text, with escapes such as ``\\n``
        decoded; see g_corvel_entry_value(). ``None`` if the group or key is
        missing; a ``None`` group gives ``None`` at once.
        """
        return _text(_value(self._ptr, _group(group), _name(key)))

    def strv_value(self, group: str | None, key: str) -> list[str] | None:
        """Reads ``key`` of ``group`` as a list of strings separated by ``;``;
        see g_corvel_entry_strv_value(). ``None`` if the group or key is
        missing; a ``None`` group gives ``None`` at once.
        """
        return _strings(_strv_value(self._ptr, _group(group), _name(key), None))

    def bool_value(self, group: str | None, key: str) -> bool:
        """Reads ``key`` of ``group`` as a boolean; see
        g_corvel_entry_bool_value(). False for a missing key and a ``None``
        group.
        """
        answer: bool = _bool_value(self._ptr, _group(group), _name(key))
        return answer

    def locale_string(self, group: str, key: str, language: str | None = None) -> str | None:
        """Reads ``key`` of ``group`` translated, or untranslated if it has
        no such translation; ``None`` if the group or key is missing. See
        tolvane_entry_locale_string().

        Without ``language``, the languages current at this call choose,
        among the translations kept at load; with a ``language`` such as
        ``"de"`` or ``"pt_BR"``, that one, of those kept at load: every
        translation is kept only by ``keep_translations``.
        """
        return _text(_any_locale_string(self._ptr, _name(group), _name(key), _group(language)))

    def has_key(self, group: str, key: str) -> bool:
        """Tells whether ``group`` has ``key``, whatever its value."""
        answer: bool = _contains(self._ptr, _name(group), _name(key))
        return answer

    def has_group(self, group: str) -> bool:
        """Tells whether the file has ``group``."""
        answer: bool = _contains_group(self._ptr, _name(group))
        return answer

    def keys(self, group: str) -> list[str] | None:
        """Lists the keys of ``group`` in file order, with the translations
        kept at load (see :meth:`from_file`), such as ``Name[de]`` under
        ``LANGUAGE=de``; ``None`` if the group is missing.
        """
        return _strings(_group_keys(self._ptr, _name(group), None))

    @property
    def groups(self) -> list[str]:
        """The groups of the file in file order."""
        return _strings(_groups(self._ptr, None)) or []

    @property
    def start_group(self) -> str | None:
        """The first group of the file, usually "Desktop Entry"; ``None`` if
        the file has no group.
        """
        return _text(_start_group(self._ptr))

    # "Desktop Entry" text

    app_type = _Text("get_app_type", "Type")
    version = _Text("get_version", "Version")
    name = _Translated("Name")
    name_unlocalized = _Text("get_name_unlocalized", "Name")
    generic_name = _Text("get_generic_name", "GenericName")
    localized_generic_name = _Translated("GenericName")
    comment = _Text("get_comment", "Comment")
    localized_comment = _Translated("Comment")
    icon = _Text("get_icon", "Icon")
    try_exec = _Text("get_try_exec", "TryExec")
    exec = _Text("get_exec", "Exec")
    path = _Text("get_path", "Path")
    startup_wm_class = _Text("get_startup_wm_class", "StartupWMClass")
    url = _Text("get_url", "URL")
    x_vorlo_service = _Text("get_x_vorlo_service", "X-Vorlo-Service")
    service_exec = _Text("get_service_exec", "X-Service-Exec")
    x_vorlo_object_path = _Text("x_vorlo_object_path", "X-Vorlo-Object-Path")
    x_vorlo_method = _Text("get_x_vorlo_method", "X-Vorlo-Method")
    x_orvo_single_instance = _Text("get_x_orvo_single_instance", "X-Orvo-Signle-Instance")

    # "Desktop Entry" lists

    only_show_in = _List("get_only_show_in", "OnlyShowIn")
    not_show_in = _List("get_not_show_in", "NotShowIn")
    mime_type = _List("get_mime_type", "MimeType")
    categories = _List("get_categories", "Categories")

    @property
    def keywords(self) -> list[str] | None:
        """"Keywords" of the "Desktop Entry" group as a list, in the current
        language as for :attr:`name`; ``None`` when absent. See
        tolvane_entry_locale_string_list().
        """
        return _strings(_any_locale_string_list(self._ptr, _DESKTOP, b"Keywords", None, None))

    @property
    def actions(self) -> list[str] | None:
        """The action ids that "Actions" of the "Desktop Entry" group lists,
        each the name of a "Desktop Action ID" group; ``None`` when absent.
        """
        return self.strv_value(DESKTOP_GROUP, "Actions")

    # "Desktop Entry" booleans

    no_display = _Bool("get_no_display", "NoDisplay")
    hidden = _Bool("get_hidden", "Hidden")
    startup_notify = _Bool("get_startup_notify", "StartupNotify")
    terminal = _Bool("get_terminal", "Terminal")
    support_mime_parents = _Bool("get_support_mime_parents", "SupportMimeParents")

    def should_show(self, desktops: Desktops | None = None) -> bool:
        """Tells whether a menu on the desktops named by ``desktops`` lists
        the entry: tolvane_entry_should_show(), whose rules the reference
        gives.

        ``desktops`` is a list of names, most important first, or a
        ``str`` split on ``:`` as ``$XDG_CURRENT_DESKTOP`` is; ``None``
        reads ``$XDG_CURRENT_DESKTOP`` at each call.
        """
        if desktops is None:
            return _should_show(self._ptr, None) != 0
        return _should_show(self._ptr, _desktops(desktops)) != 0

    def should_autostart(self, desktops: Desktops | None = None) -> bool:
        """Tells whether a session on ``desktops`` starts the entry, one of
        :func:`autostart`'s: tolvane_entry_should_autostart(), as
        :meth:`should_show` but for "NoDisplay". ``desktops`` as for
        :meth:`should_show`.
        """
        return _should_autostart(self._ptr, _desktops(desktops)) != 0

    def show_in(self, desktops: Iterable[str] | None = None) -> bool:
        """Whether "OnlyShowIn" and "NotShowIn" alone let the entry show on
        ``desktops``: tolvane_entry_get_show_in(), the desktop part of
        :meth:`should_show`. ``desktops`` as for :meth:`should_show`.
        """
        return _get_show_in(self._ptr, _desktops(desktops)) != 0

    def try_exec_found(self) -> bool:
        """Whether "TryExec" is unset, empty or names a program that is
        there: tolvane_entry_try_exec(), the part of :meth:`should_show`
        that reads ``$PATH``. (:attr:`try_exec` is the key's text.)
        """
        return _try_exec(self._ptr) != 0

    def exec_argv(
        self, *targets: PathLike, action: str | None = None, strict: bool = False
    ) -> list[list[str]]:
        """The commands that open ``targets`` (URIs or local paths), each an
        argument vector for subprocess, the program first:
        tolvane_entry_exec_argv(), lenient, or with ``strict``
        TOLVANE_EXEC_STRICT, whose reference gives the field codes and the
        quoting. Whatever a target holds, it is one argument, or one quoted
        word of the shell text its field code stands in.

        The Exec line is the "Desktop Entry" group's, or that of the
        "Desktop Action ACTION" group with ``action`` (one of
        :attr:`actions`). ``%k`` is the file of an entry made by
        :meth:`from_file`, and is left out for the others. Nothing is
        started and no target is looked at; ``Terminal`` and ``Path`` are
        the caller's to apply. Raises ValueError with the library's message
        for a group with no Exec key or a line that does not parse, and for
        a target or ``action`` with a null character.
        """
        group = None if action is None else _name("Desktop Action " + action)
        uris = _strv_of([_path(target) for target in targets]) if targets else None
        error = _ErrorLocation()
        flags = _EXEC_STRICT if strict else 0
        commands = _exec_argv(self._ptr, group, uris, self._path, flags, error)
        if not commands:
            e = error.contents
            message = e.message.decode("utf-8", "replace")
            _g_error_free(error)
            raise ValueError(message)
        argvs = []
        i = 0
        while commands[i]:
            argv, j = commands[i], 0
            command = []
            while argv[j] is not None:
                command.append(os.fsdecode(argv[j]))
                j += 1
            argvs.append(command)
            i += 1
        _exec_argv_free(commands)
        return argvs

    def exec_check(self, action: str | None = None, strict: bool = False) -> None:
        """Checks the Exec line as :meth:`exec_argv` reads it, without
        making a command: tolvane_exec_check(). Raises ValueError with the
        library's message where :meth:`exec_argv` would.
        """
        group = None if action is None else _name("Desktop Action " + action)
        error = _ErrorLocation()
        if not _exec_check(self._ptr, group, _EXEC_STRICT if strict else 0, error):
            e = error.contents
            message = e.message.decode("utf-8", "replace")
            _g_error_free(error)
            raise ValueError(message)

    # Application section

    app_name = _Text("get_app_name", "ApplicationName")
    app_orgname = _Text("get_app_orgname", "OrganizationName")
    sandboxing = _Text("get_sandboxing", "Sandboxing")
    exec_dbus = _Text("get_exec_dbus", "ExecDBus")
    data_directory = _Text("get_data_directory", "DataDirectory")
    app_permissions = _List("get_app_permissions", "Permissions")
    application_id = _Text("get_application_id", "OrganizationName.ApplicationName")

    def app_str_value(self, key: str) -> str | None:
        """Reads ``key`` from the application section as text; ``None`` if the
        section or the key is missing. See g_corvel_entry_app_str_value().
        """
        return _text(_app_str_value(self._ptr, _name(key)))

    def app_strv_value(self, key: str) -> list[str] | None:
        """Reads ``key`` from the application section as a list of strings;
        ``None`` if the section or the key is missing. See
        g_corvel_entry_app_strv_value().
        """
        return _strings(_app_strv_value(self._ptr, _name(key), None))

    def app_bool_value(self, key: str) -> bool:
        """Reads ``key`` from the application section as a boolean: true only
        if the section has the key and it reads as true.
        """
        answer: bool = _app_bool_value(self._ptr, _name(key))
        return answer


# What the walk found, in its order: (desktop_id, path) for an entry, and
# an OSError for a folder or link it could not read.
_Found = Union[Tuple[bytes, bytes], OSError]


def _folder_list(folders: Folders) -> list[bytes]:
    if isinstance(folders, (str, bytes, os.PathLike)):
        return [_path(folders)]
    return [_path(folder) for folder in folders]


def _walk_found(kind: int, folders: Folders | None) -> list[_Found]:
    dirs = None if folders is None else _strv_of(_folder_list(folders))
    found: list[_Found] = []
    append = found.append

    # It returns at once and never raises, so that nothing the caller does
    # can stop the walk halfway; the caller hears of trouble after it.
    def visit(desktop_id: bytes, path: bytes, error: int | None, data: Any) -> int:
        if error is None:
            append((desktop_id, path))
        else:
            e = _GError.from_address(error)
            number = _FILE_ERRNO[e.code] if 0 <= e.code < len(_FILE_ERRNO) else 0
            message = e.message.decode("utf-8", "replace")
            append(OSError(number, message, os.fsdecode(path)))
        return 1

    _walk(kind, dirs, _WalkFunc(visit), None)
    return found


def _walk_yield(
    kind: int, folders: Folders | None, onerror: Callable[[OSError], object] | None
) -> Iterator[tuple[str, str]]:
    encoding, errors = _FS_ENCODING, _FS_ERRORS
    for item in _walk_found(kind, folders):
        if isinstance(item, tuple):
            yield item[0].decode(encoding, errors), item[1].decode(encoding, errors)
        elif onerror is not None:
            onerror(item)


def applications(
    folders: Folders | None = None, onerror: Callable[[OSError], object] | None = None
) -> Iterator[tuple[str, str]]:
    """Yields ``(desktop_id, path)`` for every desktop entry a launcher
    reads, as ``str``: tolvane_walk() over the applications folders, whose
    reference gives the folders, the IDs, the order and what shadows what.

    ``folders`` replaces the XDG applications folders, most important
    first: a ``str``, ``bytes`` or path-like is one folder, any other
    iterable a list of them. Nothing is loaded: a FIFO named ``*.desktop`` is yielded, and
    :meth:`Entry.from_file` refuses it. The walk is done by the first
    ``next()``, at once, and the entries are yielded from what it found.

    A folder that cannot be read, and a ``*.desktop`` link that cannot be
    followed, are skipped silently, and the walk goes on; such a link is
    not yielded, and still hides the files with its ID in later folders.
    To hear of them, pass ``onerror``: as for os.walk(), it is called with
    an OSError (``errno``, the library's message as ``strerror``, the path
    as ``filename``) at that place in the order, and may raise to end the
    iteration.
    """
    return _walk_yield(_WALK_APPLICATIONS, folders, onerror)


def autostart(
    folders: Folders | None = None, onerror: Callable[[OSError], object] | None = None
) -> Iterator[tuple[str, str]]:
    """Yields ``(desktop_id, path)`` for every entry a session may start,
    as :func:`applications` does, over the XDG autostart folders (or
    ``folders``): only each folder itself is read, and an ID is the file's
    name. :meth:`Entry.should_autostart` tells whether one starts.
    """
    return _walk_yield(_WALK_AUTOSTART, folders, onerror)


class Monitor:
    """The changes to what :func:`applications` (or :func:`autostart`)
    yields, as they happen: tolvane_monitor_new() and its kin, whose
    reference gives what is watched and when a change is seen.

        monitor = Monitor()                  # before the walk
        menu = dict(tolvane.applications())
        ...                                  # when fileno() is readable:
        for desktop_id, path in monitor.dispatch():
            ...                              # path is None: gone

    ``kind`` is ``"applications"`` or ``"autostart"``; ``folders`` replaces
    the XDG folders, most important first, as for :func:`applications`.
    :meth:`fileno` makes a monitor
    usable with ``selectors``, ``select`` and asyncio's ``add_reader()``.
    Raises OSError (with ``errno``) where the system cannot watch, such as
    without inotify or past the user's watches. :meth:`close` (or leaving a
    ``with`` block) frees it at once; otherwise Python does when it drops
    it.
    """

    _KINDS = {"applications": _WALK_APPLICATIONS, "autostart": _WALK_AUTOSTART}

    def __init__(
        self, kind: str = "applications", folders: Folders | None = None
    ) -> None:
        self._ptr: int | None = None
        if kind not in self._KINDS:
            raise ValueError(f"kind is 'applications' or 'autostart', not {kind!r}")
        dirs = None if folders is None else _strv_of(_folder_list(folders))
        error = _ErrorLocation()
        pointer = _monitor_new(self._KINDS[kind], dirs, error)
        if not pointer:
            e = error.contents
            code, message = e.code, e.message.decode("utf-8", "replace")
            _g_error_free(error)
            number = _FILE_ERRNO[code] if 0 <= code < len(_FILE_ERRNO) else 0
            raise OSError(number, message)
        self._ptr = pointer

    def fileno(self) -> int:
        """The descriptor to wait on for reading; it is the monitor's to
        close. Raises ValueError once the monitor is closed."""
        return int(_monitor_get_fd(self._open()))

    def dispatch(self) -> list[tuple[str, str | None]]:
        """The changes since the last call, as ``(desktop_id, path)`` in the
        order of the IDs, with ``None`` for an ID that is gone; an empty list
        when nothing changed. Never blocks."""
        encoding, errors = _FS_ENCODING, _FS_ERRORS
        changes: list[tuple[str, str | None]] = []
        append = changes.append

        # Never raises, so the library's dispatch always finishes.
        def changed(desktop_id: bytes, path: bytes | None, data: Any) -> None:
            append(
                (
                    desktop_id.decode(encoding, errors),
                    None if path is None else path.decode(encoding, errors),
                )
            )

        _monitor_dispatch(self._open(), _MonitorFunc(changed), None)
        return changes

    def close(self) -> None:
        """Stops watching and frees the monitor; a second call does
        nothing."""
        if self._ptr is not None:
            _monitor_free(self._ptr)
            self._ptr = None

    def _open(self) -> int:
        if self._ptr is None:
            raise ValueError("the monitor is closed")
        return self._ptr

    def __enter__(self) -> Monitor:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()


_key_file_type = None


def _keyfile_pointer(key_file: _KeyFile) -> int:
    """The GKeyFile inside a PyGObject GLib.KeyFile.

    PyGObject keeps a boxed value's pointer and GType right after the
    object header (its public PyGBoxed record); the GType is checked, so a
    different layout is refused rather than misread.
    """
    global _key_file_type
    try:
        # Imported by name: gi has no type hints for a checker to read.
        GLib: Any = importlib.import_module("gi.repository.GLib")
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


# Which application opens this: the rules are libtolvane-launcher's
# "which application opens this" page.


class MimeError(OSError):
    """A write to the user's ``mimeapps.list`` that was refused; the file is
    as it was.

    :attr:`message` is the library's reason, :attr:`domain` and :attr:`code`
    its GError's (``"tolvane-mime-error-quark"`` for a malformed type or ID
    or one not installed, GLib's file and key-file errors for the file). As
    an OSError, :attr:`errno` is set for GLib's file errors and
    :attr:`strerror` is the reason.
    """

    def __init__(self, message: str, domain: str, code: int) -> None:
        super().__init__(message)
        self.message = message
        self.domain = domain
        self.code = code
        if domain == _FILE_DOMAIN and 0 <= code < len(_FILE_ERRNO):
            self.errno = _FILE_ERRNO[code]
        self.strerror = message

    def __str__(self) -> str:
        return self.message


def _mime_write(call: Callable[..., int], *args: bytes) -> None:
    error = _ErrorLocation()
    if call(*args, error):
        return
    e = error.contents
    domain, code = _g_quark_to_string(e.domain).decode(), e.code
    message = e.message.decode("utf-8", "replace")
    _g_error_free(error)
    raise MimeError(message, domain, code)


def lookup(desktop_id: str) -> str | None:
    """The file that an applications desktop-file ID names, as the walk gives
    it (tolvane_lookup()), or ``None``."""
    answer = _lookup(_WALK_APPLICATIONS, _name(desktop_id))
    value = answer.value
    if value is None:
        return None
    _g_free(answer)
    return os.fsdecode(value)


def default_for_type(mime_type: str, desktops: Desktops | None = None) -> str | None:
    """The desktop-file ID of the application that opens ``mime_type``
    (tolvane_mime_default()), or ``None``. ``desktops`` as for
    :meth:`Entry.should_show`."""
    return _text(_mime_default(_name(mime_type), _desktops(desktops)))


def apps_for_type(
    mime_type: str, which: str = "all", desktops: Desktops | None = None
) -> list[str]:
    """The desktop-file IDs of the applications that open ``mime_type``, in
    order of preference (tolvane_mime_apps()); ``which`` is ``"all"``,
    ``"recommended"`` or ``"fallback"``, ``desktops`` as for
    :meth:`Entry.should_show`."""
    if which not in _MIME_APPS:
        raise ValueError(f"which must be all, recommended or fallback, not {which!r}")
    found = _strings(_mime_apps(_name(mime_type), _desktops(desktops), _MIME_APPS[which]))
    return found if found is not None else []


class MimeApp(NamedTuple):
    """An application that opens a type, and why (tolvane_mime_explain()):
    ``reason`` is ``"default"`` (a mimeapps.list's "Default Applications"
    names it), ``"added"`` (its "Added Associations" do) or ``"listed"``
    (the entry's MimeType lists the type); ``file`` is the mimeapps.list
    that names it, else ``None``; ``through`` the type it is offered for,
    the one asked (unaliased) or a parent."""

    id: str
    reason: str
    file: str | None
    through: str


def explain_apps_for_type(mime_type: str, desktops: Desktops | None = None) -> list[MimeApp]:
    """What :func:`apps_for_type` gives with ``"all"``, in its order, each
    with why it is there; ``desktops`` as for :meth:`Entry.should_show`."""
    name, wanted = _name(mime_type), _desktops(desktops)
    found = []
    for desktop_id in apps_for_type(mime_type, "all", desktops):
        reason, file, through = c_int(), _Owned(), _Owned()
        # False only when the folders changed since the list was made.
        if not _mime_explain(name, wanted, _name(desktop_id), reason, file, through):
            continue
        path = file.value
        if path is not None:
            _g_free(file)
        found.append(
            MimeApp(
                desktop_id,
                _MIME_REASONS[reason.value],
                os.fsdecode(path) if path is not None else None,
                _text(through) or "",
            )
        )
    return found


def type_for_name(file_name: PathLike) -> str | None:
    """The MIME type of a file by its name (tolvane_mime_type_for_name()),
    or ``None`` when no pattern matches; the file is not read."""
    return _text(_mime_type_for_name(_path(file_name)))


def mime_parents(mime_type: str) -> list[str]:
    """Every type ``mime_type`` is a subclass of, nearest first
    (tolvane_mime_parents())."""
    found = _strings(_mime_parents(_name(mime_type)))
    return found if found is not None else []


def unalias(mime_type: str) -> str:
    """The type ``mime_type`` is an alias of, or itself
    (tolvane_mime_unalias())."""
    answer = _text(_mime_unalias(_name(mime_type)))
    return answer if answer is not None else mime_type


def set_default_for_type(mime_type: str, desktop_id: str) -> None:
    """Makes ``desktop_id`` the user's default for ``mime_type``
    (tolvane_mime_set_default()); raises :class:`MimeError`."""
    _mime_write(_mime_set_default, _name(mime_type), _name(desktop_id))


def add_association(mime_type: str, desktop_id: str) -> None:
    """Associates ``desktop_id`` with ``mime_type`` for the user
    (tolvane_mime_add()); raises :class:`MimeError`."""
    _mime_write(_mime_add, _name(mime_type), _name(desktop_id))


def remove_association(mime_type: str, desktop_id: str) -> None:
    """Takes the association of ``desktop_id`` with ``mime_type`` away for
    the user (tolvane_mime_remove()); raises :class:`MimeError`."""
    _mime_write(_mime_remove, _name(mime_type), _name(desktop_id))


def reset_associations(mime_type: str) -> None:
    """Forgets the user's choices for ``mime_type``
    (tolvane_mime_reset()); raises :class:`MimeError`."""
    _mime_write(_mime_reset, _name(mime_type))


#: The domain of the MIME writes' own errors, as :attr:`MimeError.domain`.
MIME_ERROR_DOMAIN = _g_quark_to_string(_mime_error_quark()).decode()



class Problem(NamedTuple):
    """One problem of an entry, as tolvane_validate() reports it."""

    #: "error", "warning" or "hint".
    severity: str
    #: The line, from 1.
    line: int
    #: The column, in characters from 1.
    column: int
    group: Optional[str]
    key: Optional[str]
    #: A short kebab-case name of the rule, the same in every version.
    code: str
    message: str


def _decoded(text: bytes | None) -> str | None:
    return None if text is None else text.decode("utf-8", "replace")


def validate(
    path_or_bytes: Union[PathLike, bytes], hints: bool = True, deprecated: bool = True
) -> list[Problem]:
    """The problems of the entry in a file, or in ``bytes`` (a ``bytes``
    is the text, never a path), in the order of the text:
    tolvane_validate() and tolvane_validate_data(), whose reference gives
    the rules. ``hints`` and ``deprecated`` at False leave those out. An
    entry passes when no problem has the severity "error". Raises
    :class:`LoadError` (:class:`MissingFileError` for a missing file) when
    the file cannot be read, or the text is past the size limit.
    """
    problems: list[Problem] = []

    def found(p: Any, _data: Any) -> None:
        c = p.contents
        problems.append(
            Problem(
                _SEVERITIES[c.severity],
                c.line,
                c.column,
                _decoded(c.group),
                _decoded(c.key),
                c.code.decode(),
                c.message.decode("utf-8", "replace"),
            )
        )

    flags = (0 if hints else _NO_HINTS) | (0 if deprecated else _NO_DEPRECATED)
    callback = _ProblemFunc(found)
    error = _ErrorLocation()
    path: bytes | None = None
    if isinstance(path_or_bytes, bytes):
        _validate_data(path_or_bytes, len(path_or_bytes), flags, callback, None, error)
    else:
        path = _path(path_or_bytes)
        _validate(path, flags, callback, None, error)
    if error:
        raise _take_error(error, path)
    return problems

#: The names of the libraries' functions that the module calls.
BOUND_FUNCTIONS = frozenset(_bound)
