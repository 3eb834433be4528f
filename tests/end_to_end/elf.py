# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""What the confinement's tests read in an ELF program or library (its
program headers, its relocated data, the loader it names), and the copies of
a library they forge with a dynamic section or a name of their own."""

import os
import shutil
import struct


class ElfLayout:
    """How an ELF image's parts read, by its class and byte order (e_ident[4]
    and [5]): its word, the tables its header gives, the struct formats of a
    section header and a dynamic entry, and its program headers."""

    def __init__(self, image):
        self.image = image
        self.wide = image[4] == 2  # ELFCLASS64
        self.order = "<" if image[5] == 1 else ">"  # ELFDATA2LSB
        self.word_size = 8 if self.wide else 4
        word = "Q" if self.wide else "I"
        self.section = self.order + ("IIQQQQIIQQ" if self.wide else "I" * 10)
        self.dynamic = self.order + ("q" if self.wide else "i") + word
        # A program header's fields, in the 64-bit order: type, flags, offset,
        # address, physical address, size in the file and in memory,
        # alignment; a 32-bit one has its flags after its sizes.
        self.program = self.order + ("IIQQQQQQ" if self.wide else "I" * 8)
        self.fields = range(8) if self.wide else (0, 6, 1, 2, 3, 4, 5, 7)
        # e_phoff and e_shoff, then e_flags and e_ehsize, then the tables' sizes.
        at = 32 if self.wide else 28
        self.phoff, self.shoff = struct.unpack_from(self.order + word * 2, image, at)
        (self.phentsize, self.phnum, self.shentsize, self.shnum, self.shstrndx) = (
            struct.unpack_from(self.order + "HHHHH", image, at + 2 * self.word_size + 6))

    def unpack(self, kind, at):
        return struct.unpack_from(self.order + kind, self.image, at)[0]

    def program_headers(self):
        """Each program header, as where it stands and its fields."""
        for at in range(self.phoff, self.phoff + self.phnum * self.phentsize, self.phentsize):
            raw = struct.unpack_from(self.program, self.image, at)
            yield at, tuple(raw[i] for i in self.fields)

    def pack_program_header(self, at, *fields):
        raw = [0] * 8
        for value, i in zip(fields, self.fields):
            raw[i] = value
        struct.pack_into(self.program, self.image, at, *raw)


def program_headers(path):
    """An ELF program's image, whether it is position-independent (ET_DYN),
    and its program headers, each as (type, offset, address, size in
    memory); None for a file that is no ELF (a Windows or WASI build's)."""
    with open(path, "rb") as program:
        image = program.read()
    if not image.startswith(b"\x7fELF"):
        return None
    elf = ElfLayout(image)
    return image, elf.unpack("H", 16) == 3, [  # ET_DYN
        (kind, offset, address, in_memory)
        for _, (kind, _, offset, address, _, _, in_memory, _) in elf.program_headers()]


def relro_segment(path):
    """Where an ELF program's read-only-after-relocation segment is, from its
    program headers: its address and size, and whether that address is an
    offset from where the program is loaded (a PIE) or absolute. None if it
    has none."""
    _, position_independent, headers = program_headers(path)
    for kind, _, address, size in headers:
        if kind == 0x6474E552:  # PT_GNU_RELRO
            return address, size, position_independent
    return None


def program_interpreter(path):
    """The file name of the loader an ELF program names (PT_INTERP), or
    None (a static program, or no ELF at all)."""
    program = program_headers(path)
    if program is None:
        return None
    image, _, headers = program
    for kind, offset, _, size in headers:
        if kind == 3:  # PT_INTERP
            return os.path.basename(image[offset:offset + size].rstrip(b"\0").decode())
    return None


def forge_dynamic_section(library, copy, unmapped):
    """Writes to `copy` the library (an ELF of any class and byte order, with
    room in a section .forged_dynamic) with a dynamic section of its own
    before the one the loader uses: it names the library needed by the name
    it gives itself. Its program header takes the place of the notes'
    (PT_NOTE), and, where `unmapped`, gives an address no mapping holds."""
    with open(library, "rb") as file:
        image = bytearray(file.read())
    elf = ElfLayout(image)
    sections = [struct.unpack_from(elf.section, image, elf.shoff + i * elf.shentsize)
                for i in range(elf.shnum)]
    names = sections[elf.shstrndx][4]
    room = next(section for section in sections
                if image[names + section[0]:].startswith(b".forged_dynamic\0"))
    headers = list(elf.program_headers())
    kinds = [fields[0] for _, fields in headers]
    real, (_, _, start, _, _, in_file, _, _) = headers[kinds.index(2)]  # PT_DYNAMIC
    note, _ = headers[kinds.index(4)]  # PT_NOTE
    entries = dict(struct.iter_unpack(elf.dynamic, image[start:start + in_file]))
    address, offset = room[3], room[4]
    # DT_STRTAB, the real one's; DT_NEEDED, its DT_SONAME; DT_NULL.
    forged = elf.order + elf.dynamic[1:] * 3
    struct.pack_into(forged, image, offset, 5, entries[5], 1, entries[14], 0, 0)
    if unmapped:
        # Past every address a 64-bit process can map; in 32 bits, where the
        # loader's sum wraps, half the address space away from the library,
        # between the program and the libraries, where a run maps nothing.
        address = 1 << 47 if elf.wide else 1 << 31
    size = struct.calcsize(forged)
    elf.pack_program_header(note, 2, 4, offset, address, address, size, size, elf.word_size)
    # The forged header first, as the loader reads none but the last.
    if note > real:
        image[note:note + elf.phentsize], image[real:real + elf.phentsize] = (
            image[real:real + elf.phentsize], image[note:note + elf.phentsize])
    with open(copy, "wb") as file:
        file.write(image)


def name_library(library, copy, name):
    """Writes to `copy` the library (one with room in the name it gives
    itself, DT_SONAME), giving itself `name` instead."""
    with open(library, "rb") as file:
        image = bytearray(file.read())
    at = image.index(b"libvendrel_named_as_given_")
    room = image.index(b"\0", at) - at
    assert len(name) <= room, f"no room for {name} in the library's name"
    image[at:at + room] = name.encode().ljust(room, b"\0")
    with open(copy, "wb") as file:
        file.write(image)


def dynamic_names(path):
    """The names an ELF object's dynamic section gives: those it needs
    (DT_NEEDED), in their order, and its own (DT_SONAME), or None."""
    with open(path, "rb") as file:
        image = file.read()
    elf = ElfLayout(image)
    headers = [fields for _, fields in elf.program_headers()]
    _, _, start, _, _, in_file, _, _ = next(fields for fields in headers if fields[0] == 2)
    entries = list(struct.iter_unpack(elf.dynamic, image[start:start + in_file]))
    address = next(value for tag, value in entries if tag == 5)  # DT_STRTAB
    # Where the address lies in the file: the loaded segment (PT_LOAD) holding it.
    strings = next(offset + address - at for kind, _, offset, at, _, in_file, _, _ in headers
                   if kind == 1 and at <= address < at + in_file)

    def name(at):
        return image[strings + at:image.index(b"\0", strings + at)].decode()
    return ([name(value) for tag, value in entries if tag == 1],
            next((name(value) for tag, value in entries if tag == 14), None))


def forge_object_form(original, copy, form):
    """Writes to `copy` the object (a program or a library) in a form the
    loader takes and this machine's linker never writes: "read-only dynamic
    section", its program header (PT_DYNAMIC) without the writable flag, so
    that the loader leaves the addresses in it relative to the object's
    base, as on MIPS and RISC-V; "dynamic header first", that header before
    every other; or "name first", the name it gives itself (DT_SONAME)
    before every other entry of its dynamic section. The others keep their
    order."""
    with open(original, "rb") as file:
        image = bytearray(file.read())
    elf = ElfLayout(image)
    headers = list(elf.program_headers())
    dynamic = next(i for i, (_, fields) in enumerate(headers) if fields[0] == 2)
    fields = [fields for _, fields in headers]
    if form == "read-only dynamic section":
        kind, flags, *rest = fields[dynamic]
        fields[dynamic] = (kind, flags & ~2, *rest)  # PF_W
    elif form == "dynamic header first":
        fields.insert(0, fields.pop(dynamic))
    else:
        _, _, start, _, _, in_file, _, _ = fields[dynamic]
        entries = list(struct.iter_unpack(elf.dynamic, image[start:start + in_file]))
        entries.insert(0, entries.pop(next(i for i, (tag, _) in enumerate(entries) if tag == 14)))
        image[start:start + in_file] = b"".join(struct.pack(elf.dynamic, *entry)
                                                for entry in entries)
    for (at, _), forged in zip(headers, fields):
        elf.pack_program_header(at, *forged)
    with open(copy, "wb") as file:
        file.write(image)
    shutil.copymode(original, copy)
