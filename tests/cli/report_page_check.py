#!/usr/bin/env python3
"""Reads the pages of `nx-ipar report` with a conforming XML parser and holds their CRC and byte
columns against `nx-ipar crc` and `nx-ipar bytes`; reads `diff --format json` with a JSON parser.

usage: report_page_check.py NX_IPAR EXAMPLES_FOLDER
"""
import json
import os
import subprocess
import sys
import tempfile

from lxml import etree

NX_IPAR, EXAMPLES = sys.argv[1], sys.argv[2]
failures = []
# The program takes character references that XML 1.0 forbids; the documents are read leniently,
# the page never.
LENIENT = etree.XMLParser(recover=True)


def run(*args, status=0):
    done = subprocess.run([NX_IPAR, *args], capture_output=True)
    if done.returncode != status:
        raise AssertionError(f"{args}: status {done.returncode}: {done.stderr.decode()}")
    return done.stdout.decode("utf-8")


def check(label, condition, detail=""):
    if not condition:
        failures.append(f"{label}: {detail}")


def by_id(page, name):
    found = page.xpath(f'//*[@id="{name}"]')
    return "".join(found[0].itertext()) if found else None


def check_report(label, template, set_file=None, output=None):
    extra = ["--set", set_file] if set_file else []
    if output:
        check(label + " --output prints nothing",
              run("report", template, *extra, "--output", output) == "")
        with open(output, "rb") as f:
            text = f.read()
    else:
        text = run("report", template, *extra).encode("utf-8")
    try:
        page = etree.fromstring(text)  # XML: strict about every tag, quote and reference
    except etree.XMLSyntaxError as e:
        failures.append(f"{label}: not well-formed: {e}")
        return
    check(label + " root", page.tag == "html", page.tag)
    crc = run("crc", template, *extra).strip()
    crc_hex = run("crc", template, *extra, "--format", "hex").strip()
    check(label + " computed DEC", by_id(page, "crc-computed-dec") == crc,
          f"{by_id(page, 'crc-computed-dec')} != {crc}")
    check(label + " computed HEX", by_id(page, "crc-computed-hex") == crc_hex,
          f"{by_id(page, 'crc-computed-hex')} != {crc_hex}")
    cells = page.xpath('//table[@id="rows"]/tbody/tr/td[contains(@class, "bytes")]')
    shown = " ".join(c.text for c in cells if c.text != "no bytes")
    expected = run("bytes", template, *extra).strip()
    check(label + " bytes column", shown == expected, f"{shown!r} != {expected!r}")
    rows = page.xpath('//table[@id="rows"]/tbody/tr')
    check(label + " one row per parameter",
          len(rows) == int(etree.parse(template, LENIENT).xpath("count(/*/PARAMETER/*)")), len(rows))
    if set_file:
        stored = etree.parse(set_file, LENIENT).findtext("CRC/VALUE")
        check(label + " stored DEC", by_id(page, "crc-stored-dec") == stored,
              f"{by_id(page, 'crc-stored-dec')} != {stored}")
        verdict = by_id(page, "verdict")
        check(label + " verdict", ("does NOT match" in verdict) == (stored != crc), verdict)
        # The page lists the findings verify prints, as a parser reads them back.
        done = subprocess.run([NX_IPAR, "verify", set_file, "--template", template],
                              capture_output=True)
        lines = [line for line in done.stdout.decode("utf-8").splitlines()
                 if not line.startswith(("OK ", "MISMATCH "))]
        listed = ["".join(li.itertext()) for li in page.xpath('//ul[@id="findings"]/li')]
        check(label + " findings", listed == lines, f"{listed!r} != {lines!r}")
        check(label + " verdict names the findings",
              ("finding" in verdict) == bool(lines), verdict)


sensor = os.path.join(EXAMPLES, "Sensor_LittleEndian.xml")
gate = os.path.join(EXAMPLES, "sets", "Entry_gate.xml")
with tempfile.TemporaryDirectory() as folder:
    check_report("Entry gate", sensor, gate)
    check_report("Entry gate to a file", sensor, gate, os.path.join(folder, "record.html"))
    for name in ("Demo_unit.xml", "Drive_BigEndian.xml"):
        check_report(name, os.path.join(EXAMPLES, name))

    # Texts that would break the page if any were let through unescaped, control characters
    # included, and a stored CRC that is not the computed one.
    hostile = os.path.join(folder, "hostile.xml")
    with open(hostile, "w", encoding="utf-8") as f:
        f.write('<T><CRC><VENDOR>NORVEXA</VENDOR><DEVICE>&lt;/title&gt;&amp;&#x85;</DEVICE>'
                '<VERSION>"1"\'</VERSION><DEFAULT>1</DEFAULT></CRC><PARAMETER>'
                '<P><CAPTION>]]&gt;&lt;!--</CAPTION><DEFAULT>7</DEFAULT><TYPE>INT</TYPE>'
                '<MIN>&lt;</MIN><MAX>&#x7f;&#xFFFD;</MAX><ENABLE>Yes</ENABLE></P>'
                '<Q><CAPTION>q</CAPTION><DEFAULT>x&#x7F;y</DEFAULT><TYPE>STRING</TYPE></Q>'
                '</PARAMETER></T>')
    hostile_set = os.path.join(folder, "hostile_set.xml")
    with open(hostile_set, "w", encoding="utf-8") as f:
        f.write('<IPAR_CRC><CRC><VALUE>17</VALUE><VENDOR>NORVEXA</VENDOR>'
                '<COMMENT>&lt;script&gt;&#x80;</COMMENT></CRC><PARAMETER>'
                '<P><VALUE>-3</VALUE></P><Q><VALUE>&lt;/td&gt;</VALUE></Q>'
                '</PARAMETER></IPAR_CRC>')
    check_report("hostile texts", hostile, hostile_set)

    # A set with findings and the CRC of its values: the verdict says matches, but not alone.
    findings_set = os.path.join(folder, "findings.xml")
    with open(gate, encoding="utf-8") as f:
        text = f.read()
    with open(findings_set, "w", encoding="utf-8") as f:
        f.write(text.replace("<VALUE>4</VALUE>", "<VALUE>300</VALUE>")
                .replace("Location>", "Place>"))
    crc = run("crc", sensor, "--set", findings_set).strip()
    with open(findings_set, "w", encoding="utf-8") as f:
        f.write(text.replace("<VALUE>4</VALUE>", "<VALUE>300</VALUE>")
                .replace("Location>", "Place>").replace("3356800714", crc))
    check_report("set with findings", sensor, findings_set)

    # diff --format json parses, and its CRCs are those of crc.
    base = os.path.join(folder, "base.xml")
    changed = os.path.join(folder, "changed.xml")
    run("save", sensor, base, "--comment", "base")
    run("save", sensor, changed, "--comment", "changed", "--value", "Muting=On",
        "--value", 'Location=Tor "3"\\')
    answer = json.loads(run("diff", sensor, base, changed, "--format", "json", status=1))
    check("diff rows", [(r["row"], r["name"], r["a"], r["b"]) for r in answer["rows"]] ==
          [(10, "Muting", "Off", "On"), (12, "Location", "Entry gate", 'Tor "3"\\')],
          answer["rows"])
    check("diff CRC A", answer["crcA"] == int(run("crc", sensor, "--set", base)), answer)
    check("diff CRC B", answer["crcB"] == int(run("crc", sensor, "--set", changed)), answer)

for failure in failures:
    print("FAILED", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
