"""Every road that reads a plug-in and writes it again keeps what it plays: each demo of twmkplugin
is passed through twschem resave, twedit's Ctrl+S, twedit's plug-in export of the root, a module
file made from it and exported by twedit, and that module placed into a new module, added to the
toolbox, dropped from it and exported; one twhost plays the original and every result, one after
another, into WAV files, which must equal the original's byte for byte.
Arguments: twmkplugin twschem twedit twhost."""
import filecmp
import math
import os
import re
import struct
import subprocess
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import twedit_kit  # noqa: E402
from twedit_kit import ZOOM, Session, check, environment, finish, geometry  # noqa: E402

DSP = "streamin in;\r\nstreamout out;\r\nfloat g = 0.25;\r\nout = in * g + in * in * 0.5;\r\n"

# Demo name, twmkplugin arguments, whether it is an instrument.
DEMOS = [
    ("effect", [], False),
    ("dsp", ["--dsp", "{dsp}"], False),
    ("osc", ["--demo", "osc"], False),
    ("hosttime", ["--demo", "hosttime"], False),
    ("poly", ["--demo", "poly"], True),
    ("wavetable", ["--demo", "wavetable"], False),
    ("sample", ["--demo", "sample", "--sample", "{sample}"], False),
]


def write_inputs(work):
    """The DSP file, a stereo sound file for the sample demo and the effects' input."""
    dsp = os.path.join(work, "code.dsp")
    with open(dsp, "w", newline="") as f:
        f.write(DSP)
    for name, frames in (("sample.wav", 3000), ("in.wav", 4096)):
        with wave.open(os.path.join(work, name), "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(44100)
            w.writeframes(b"".join(struct.pack("<hh", int(12000 * math.sin(i * 0.031)),
                                               int(9000 * math.sin(i * 0.017 + 1))) for i in range(frames)))
    return dsp, os.path.join(work, "sample.wav"), os.path.join(work, "in.wav")


def play(twhost, plays, instrument, source):
    """One twhost plays each (plug-in, WAV file) pair in turn, as a host loads one plug-in after
    another: a note for an instrument, else the input file."""
    script = plays[0][1] + ".tw"
    with open(script, "w") as f:
        for plugin, out in plays:
            f.write("open %s\nsamplerate 44100\nblocksize 256\nhost playing 1\nresume\n" % plugin)
            if instrument:
                f.write("midi 10 144 60 100\nprocess 2048 --out %s\nmidi 0 128 60 0\n"
                        "process 2048 --out %s --accumulate\n" % (out, out))
            else:
                f.write("process 4096 --in %s --out %s\n" % (source, out))
            f.write("close\n")
    r = subprocess.run([twhost, script], capture_output=True, text=True)
    for plugin, out in plays:
        check(r.returncode == 0 and os.path.isfile(out), "twhost did not play %s: %s" % (plugin, r.stderr[-400:]))


def export_line(s, folder, name, instrument):
    """twedit's export line for the shown or selected module; the written plug-in or None."""
    answer = s.send("export %s 8909=%s 8918=RtTp 8910=%d" % (folder, name, 1 if instrument else 0))
    check(answer.startswith("exported "), "the export of %s answered %r" % (name, answer))
    if not answer.startswith("exported "):
        return None
    # twhost's script takes a path without blanks.
    written = answer[len("exported "):].split("; ")[0]
    plain = os.path.join(folder, name + ".so")
    os.rename(written, plain)
    return plain


def roads(tools, env, work, original, instrument):
    """Each road's plug-in, by name."""
    twmkplugin, twschem, twedit, twhost = tools
    out = {}
    resaved = os.path.join(work, "resaved.so")
    subprocess.run([twschem, "resave", original, resaved], check=True)
    out["twschem resave"] = resaved

    saved = os.path.join(work, "saved.so")
    s = Session(twedit, [original, "-", "--out", saved], env)
    s.keys("Control_L", "s")
    out["Ctrl+S"] = saved
    out["export"] = export_line(s, os.path.join(work, "export"), "Exported", instrument)
    code, err = s.close()
    check(code == 0 and "saved " + saved in err, "the Ctrl+S session ended %d: %s" % (code, err))

    module = os.path.join(work, "module.dav")
    subprocess.run([twschem, "module", original, module, "--name", "Trip"], check=True)
    s = Session(twedit, [module, "-"], env)
    out["module file"] = export_line(s, os.path.join(work, "module"), "Module", instrument)
    s.close()

    # The module file placed into a new module, added to the toolbox and dropped from it again.
    s = Session(twedit, ["--empty", "-"], env, toolbox=True)
    check(s.send("place %s 4 4" % module) == "placed", "the module file was not placed")
    placed = s.state().get("selected")
    check(placed == "0", "the placed module is not selected: %r" % placed)
    added = re.search(r'm"([^"]*)"', s.send("toolbox add"))
    check(added, "toolbox add listed no module")
    s.send("toolbox drop %s 40 4" % (added.group(1) if added else "-"))
    check(s.state().get("selected") == "1", "the dropped module is not selected")
    out["toolbox"] = export_line(s, os.path.join(work, "toolbox"), "Toolbox", instrument)
    s.close()
    return out


def main():
    tools = sys.argv[1:5]
    twmkplugin, twschem, twedit, twhost = tools
    work = twedit_kit.work_folder("twedit_roundtrip_")
    dsp, sample, source = write_inputs(work)
    for name, args, instrument in DEMOS:
        folder = os.path.join(work, name)
        os.makedirs(folder)
        # A home of its own: the toolbox holds this demo's module alone.
        env = environment(folder)
        env["HOME"] = os.path.join(folder, "home")
        env.pop("XDG_DATA_HOME", None)
        os.makedirs(env["HOME"], exist_ok=True)
        original = os.path.join(folder, "original.so")
        args = [a.format(dsp=dsp, sample=sample) for a in args]
        subprocess.run([twmkplugin, original] + args, check=True, capture_output=True)
        expected = original + ".wav"
        plays, heard = [(original, expected)], {}
        for road, plugin in roads(tools, env, folder, original, instrument).items():
            if not plugin or not os.path.isfile(plugin):
                check(False, "%s: %s wrote no plug-in" % (name, road))
                continue
            heard[road] = os.path.join(folder, road.replace(" ", "_").replace("+", "") + ".wav")
            plays.append((plugin, heard[road]))
        # A host's song position runs on from one plug-in to the next, and the host-time demo plays
        # it: each of its plug-ins gets a host of its own.
        for group in ([p] for p in plays) if name == "hosttime" else [plays]:
            play(twhost, group, instrument, source)
        for road, wav in heard.items():
            check(os.path.isfile(wav) and filecmp.cmp(expected, wav, shallow=False),
                  "%s: the plug-in of %s plays differently from the original" % (name, road))
    return finish(work)


if __name__ == "__main__":
    sys.exit(main())
