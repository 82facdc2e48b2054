#!/usr/bin/env python3
"""Writes the JUnit benchmark's reports, the same bytes on every run (a fixed seed).

big DIR:   DIR/TEST-big.xml, one "testsuites" root with 2,000 suites of 100 cases each
           (200,000 cases), a CDATA system-out of about 20 KB a suite and 3 % failures with
           stack traces, padded to 78 MB.
small DIR: DIR/TEST-0000.xml … DIR/TEST-0199.xml, one suite of 100 cases each, no root.
"""
import random
import sys

TARGET_BYTES = 78_000_000
SUITES = 2_000
CASES_PER_SUITE = 100
CLASSES_PER_SUITE = 4
FAILURE_RATE = 0.03

WORDS = ("request", "session", "cache", "order", "invoice", "customer", "payload", "token",
         "replica", "shard", "batch", "queue", "ledger", "report", "widget", "account")
LEVELS = ("INFO ", "DEBUG", "INFO ", "WARN ", "INFO ", "TRACE")


def log_text(rng, size):
    lines = []
    total = 0
    n = 0
    while total < size:
        word = rng.choice(WORDS)
        line = (f"2026-12-26 10:{n // 600 % 60:02d}:{n // 10 % 60:02d}.{n % 1000:03d} "
                f"{rng.choice(LEVELS)} [worker-{rng.randrange(16)}] c.e.{word.capitalize()}Service - "
                f"processed {word} {rng.randrange(1_000_000)} in {rng.randrange(500)} ms\n")
        lines.append(line)
        total += len(line)
        n += 1
    return "".join(lines)[:size]


def stack_trace(rng, cls, case):
    frames = [f"\tat {cls}.{case}({cls.rsplit('.', 1)[1]}.java:{rng.randrange(20, 400)})"]
    for depth in range(rng.randrange(18, 30)):
        word = rng.choice(WORDS)
        frames.append(f"\tat com.example.{word}.{word.capitalize()}Handler.handle"
                      f"({word.capitalize()}Handler.java:{rng.randrange(10, 900)})")
    frames.append("\tat org.junit.platform.engine.support.hierarchical.NodeTestTask.execute"
                  "(NodeTestTask.java:151)")
    return ("org.opentest4j.AssertionFailedError: expected: <200> but was: <500>\n"
            + "\n".join(frames) + "\n")


def suite_xml(rng, s, out_size):
    module = f"com.example.module{s % 40:02d}"
    suite_name = f"{module}.Suite{s:04d}Test"
    cases = []
    failures = 0
    total_ms = 0
    for c in range(CASES_PER_SUITE):
        cls = f"{module}.Suite{s:04d}Part{c % CLASSES_PER_SUITE}Test"
        case = f"test{c:03d}_should{rng.choice(WORDS).capitalize()}{rng.choice(WORDS).capitalize()}"
        ms = rng.randrange(1, 2500)
        total_ms += ms
        head = f'    <testcase name="{case}" classname="{cls}" time="{ms // 1000}.{ms % 1000:03d}"'
        if rng.random() < FAILURE_RATE:
            failures += 1
            cases.append(f'{head}>\n      <failure message="expected: &lt;200&gt; but was: '
                         f'&lt;500&gt;" type="org.opentest4j.AssertionFailedError">'
                         f'<![CDATA[{stack_trace(rng, cls, case)}]]></failure>\n    </testcase>\n')
        else:
            cases.append(head + "/>\n")
    out = log_text(rng, out_size) if out_size > 0 else ""
    return (f'  <testsuite name="{suite_name}" tests="{CASES_PER_SUITE}" failures="{failures}" '
            f'errors="0" skipped="0" time="{total_ms // 1000}.{total_ms % 1000:03d}" '
            f'timestamp="2026-12-26T10:{s // 60 % 60:02d}:{s % 60:02d}" hostname="ci-runner-7">\n'
            '    <properties>\n'
            '      <property name="java.version" value="21.0.5"/>\n'
            '      <property name="os.name" value="Linux"/>\n'
            '    </properties>\n'
            + "".join(cases)
            + f"    <system-out><![CDATA[{out}]]></system-out>\n"
            "  </testsuite>\n")


def big(directory):
    head = '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites name="bench">\n'
    tail = "</testsuites>\n"
    # Measure the suites without output first, then share out what is left as system-out.
    bare = sum(len(suite_xml(random.Random(s), s, 0).encode()) for s in range(SUITES))
    out_size = (TARGET_BYTES - bare - len(head) - len(tail)) // SUITES
    with open(f"{directory}/TEST-big.xml", "w", encoding="utf-8", newline="\n") as f:
        f.write(head)
        for s in range(SUITES):
            f.write(suite_xml(random.Random(s), s, out_size))
        f.write(tail)


def small(directory):
    for s in range(200):
        with open(f"{directory}/TEST-{s:04d}.xml", "w", encoding="utf-8", newline="\n") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
            f.write(suite_xml(random.Random(10_000 + s), s, 20_000))


if __name__ == "__main__":
    {"big": big, "small": small}[sys.argv[1]](sys.argv[2])
