"""Kills a pack in place at each of its writes in turn and checks the file.

  pack_kill.py BX-SWEEP ORIGINAL

Runs bx-sweep "MSGS /MSG:PIP" on a copy of ORIGINAL (in the current folder)
once whole, counting its pwrite64 calls, then once for each N = 1.. that
count, killed by strace with SIGKILL at the Nth. After each kill, walking the
area that the control record names as a purge pass does (a valid header,
then its records; anything else one record at a time):

- every message the whole run kept is there whole;
- every message found there is one the original file held;
- a message found twice belongs to one batch: a run of consecutive kept
  messages of at most 127 records, or one message longer than that;
- a second run keeps every message, and, when the area held each message
  once and the control record its old count, leaves the area and the
  control record as the whole run did.

Prints one line per problem, then "kill points N, most doubled D".
"""
import os
import shutil
import subprocess
import sys

REC = 128


def number(field):
    try:
        return int(field.decode("latin-1").strip())
    except ValueError:
        return 0


def walk(data):
    recs = [data[i:i + REC] for i in range(0, len(data), REC)]
    first, next_free = number(recs[0][67:74]), number(recs[0][74:81])
    found, r = [], first
    while r < next_free and r - 1 < len(recs):
        header = recs[r - 1]
        status, num, count = header[115], number(header[1:5]), number(header[116:120])
        if status in (225, 226) and num >= 1 and count >= 2 and r + count <= next_free:
            found.append(b"".join(recs[r - 1:r - 1 + count]))
            r += count
        else:
            r += 1
    return found


def sweep(bx_sweep, strace_args=()):
    command = ["strace", "-f", "-qq", "-e", "trace=pwrite64", *strace_args, bx_sweep, "MSGS /MSG:PIP"]
    # The leak checker of a sanitizer build cannot run in a traced program.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + (":" if env.get("ASAN_OPTIONS") else "") + "detect_leaks=0"
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


def main():
    bx_sweep, original_name = sys.argv[1], sys.argv[2]
    original = open(original_name, "rb").read()
    known = set(walk(original))
    shutil.copyfile(original_name, "MSGS")
    sweep(bx_sweep, ["-o", "trace"])
    packed = open("MSGS", "rb").read()
    writes = sum(1 for line in open("trace") if "pwrite64(" in line)
    kept = walk(packed)
    used = (number(packed[74:81]) - 1) * REC
    problems = []
    if packed == original or not kept or any(m not in known for m in kept):
        problems.append("the whole run packed nothing, or kept what the file did not hold")
    most = 0
    for n in range(1, writes + 1):
        shutil.copyfile(original_name, "MSGS")
        sweep(bx_sweep, ["-o", "/dev/null", "-e", "inject=pwrite64:signal=KILL:when=%d" % n])
        killed = open("MSGS", "rb").read()
        found = walk(killed)
        where = "killed at write %d of %d: " % (n, writes)
        for m in found:
            if m not in known:
                problems.append(where + "a message the file did not hold, header %r" % m[:5])
        doubled = []
        for i, m in enumerate(kept):
            times = found.count(m)
            if times == 0:
                problems.append(where + "kept message %r is whole nowhere in the area" % m[:5])
            elif times > 1:
                doubled.append(i)
        if doubled:
            size = sum(len(kept[i]) // REC for i in doubled)
            one_batch = doubled == list(range(doubled[0], doubled[-1] + 1)) and (size <= 127 or len(doubled) == 1)
            if not one_batch or max(found.count(kept[i]) for i in doubled) > 2:
                problems.append(where + "%d messages (%d records) stand twice" % (len(doubled), size))
        most = max(most, len(doubled))
        sweep(bx_sweep, ["-o", "/dev/null"])
        again = open("MSGS", "rb").read()
        if any(m not in walk(again) for m in kept):
            problems.append(where + "the second run lost messages")
        if not doubled and killed[74:81] == original[74:81] and again[:used] != packed[:used]:
            problems.append(where + "the second run packed otherwise")
    for p in problems:
        print(p)
    print("kill points %d, most doubled %d" % (writes, most))
    return 1 if problems else 0


sys.exit(main())
