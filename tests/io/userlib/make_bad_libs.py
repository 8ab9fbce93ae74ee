#!/usr/bin/env python3
"""Writes damaged and foreign library files into OUTDIR, made from the real library LIB:
pe_stub.dll (a Windows image's DOS stub and PE signature), elf32.so (the class byte says
32-bit), machine3.so (e_machine 3, i386), truncated.so (the first 300 bytes) and empty.so."""
import struct
import sys

out, lib = sys.argv[1], sys.argv[2]
real = open(lib, 'rb').read()
assert real[:4] == b'\x7fELF'

pe = bytearray(256)
pe[0:2] = b'MZ'
struct.pack_into('<I', pe, 0x3c, 0x80)
pe[0x80:0x84] = b'PE\0\0'
struct.pack_into('<H', pe, 0x84, 0x14c)  # i386
open(out + '/pe_stub.dll', 'wb').write(pe)

elf32 = bytearray(real)
elf32[4] = 1  # EI_CLASS = ELFCLASS32
open(out + '/elf32.so', 'wb').write(elf32)

machine3 = bytearray(real)
struct.pack_into('<H', machine3, 18, 3)  # e_machine = EM_386
open(out + '/machine3.so', 'wb').write(machine3)

open(out + '/truncated.so', 'wb').write(real[:300])
open(out + '/empty.so', 'wb').write(b'')
