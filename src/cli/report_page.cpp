/*
 * Renders a ReportFacts as the single HTML page of a validation record. reportPage writes the head
 * with the inline style sheet and a facts table of device, files, description and timestamps. It
 * then calls crcSection, which sets the stored CRC beside the computed one and picks a verdict,
 * and rowsSection, which lists every grid row with its value, encoded bytes and limits and
 * attaches each set finding to its row. A signature table ends the page. Texts from documents and
 * the command line pass through htmlText, shown or fileFact before they reach the page.
 */
#include <string>
#include <vector>

#include "base/ascii.h"
#include "cli/escape.h"
#include "cli/report.h"
#include "commands/encoding.h"

namespace nx::cli {

namespace {

// Printed in colour where the printer can; every mark also stands in words, for one that cannot.
constexpr const char* kStyle = R"(@page { size: A4 landscape; margin: 12mm; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10pt; color: #000;
  background: #fff; max-width: 273mm; margin: 8mm auto; }
h1 { font-size: 16pt; margin: 0 0 4mm; }
h2 { font-size: 12pt; margin: 6mm 0 2mm; break-after: avoid; page-break-after: avoid; }
table { border-collapse: collapse; }
th, td { border: 1px solid #888; padding: 1mm 1.5mm; text-align: left; vertical-align: top; }
th { background: #eee; }
table.facts th { width: 38mm; }
.text { white-space: pre-wrap; }
.mono, .hash { font-family: "DejaVu Sans Mono", Consolas, "Courier New", monospace; }
.hash { font-size: 8.5pt; word-break: break-all; }
.none { color: #666; font-style: italic; }
.verdict { font-size: 14pt; font-weight: bold; padding: 2mm 4mm; margin: 3mm 0; border: 1mm solid; }
.verdict.matches { border-color: #2a7a2a; color: #1d5e1d; background: #e8f5e8; }
.verdict.mismatch { border-color: #b00000; color: #fff; background: #c00000; font-size: 18pt; }
.verdict.findings { border-color: #b00000; color: #8a0000; background: #fff0d8; }
table.rows { width: 100%; font-size: 8.5pt; }
table.rows thead { display: table-header-group; }
table.rows tr { break-inside: avoid; page-break-inside: avoid; }
tr.unreached td.value { background: #ffc8c8; }
tr.finding td.value { background: #ffe0a0; }
.mark { font-weight: bold; }
table.check { width: 100%; margin-top: 2mm; break-inside: avoid; page-break-inside: avoid; }
table.check th { width: 33%; }
table.check td { height: 16mm; }
)";

// A text cell's content; an empty text is said so, for a reader who cannot see blanks.
std::string shown(const std::string& text) {
  // The placeholder is markup, so an empty text never leaves an empty cell; any other text is
  // escaped.
  return text.empty() ? "<span class=\"none\">empty</span>" : htmlText(text);
}

// Lets row bytes be passed as a vector, forwarding to the pointer-and-length nx::hexBytes.
std::string hexBytes(const std::vector<uint8_t>& bytes) {
  return nx::hexBytes(bytes.data(), bytes.size());
}

// Appends one label and content row to the facts table; the label is a fixed literal inserted as
// is, and the content must come already escaped.
void fact(std::string& page, const char* label, const std::string& content) {
  page += "<tr><th>";
  page += label;
  page += "</th><td>" + content + "</td></tr>\n";
}

std::string fileFact(const RecordedFile& file) {
  // The name is escaped; the hash is inserted as is, being the hex digits collectReport records.
  return "<span class=\"text\">" + htmlText(file.name) +
         "</span><br/><span class=\"hash\">SHA-256 " + file.sha256 + "</span>";
}

// Example: countOf(1, "row", "rows") gives "1 row", and countOf(3, "row", "rows") gives "3 rows".
std::string countOf(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void crcSection(std::string& page, const ReportFacts& facts) {
  const uint32_t crc = facts.values.crc;
  page +=
      "<h2>F_iPar_CRC</h2>\n<table class=\"crc\">\n<tr><th></th><th>DEC</th><th>HEX</th></tr>\n";
  // The stored row exists only with a set; without one the page shows the computed CRC alone.
  if (facts.setFile) {
    page += "<tr><th>Stored in the parameter set</th>";
    if (std::optional<uint32_t> stored = storedCrc(facts.storedCrcText)) {
      page += "<td class=\"mono\" id=\"crc-stored-dec\">" + crcText(*stored, false) +
              "</td><td class=\"mono\" id=\"crc-stored-hex\">" + crcText(*stored, true) + "</td>";
    } else {
      // A CRC/VALUE that does not parse is shown as written, spanning both columns, with a mark in
      // place of numbers.
      page += "<td class=\"text\" id=\"crc-stored-dec\" colspan=\"2\">" +
              shown(facts.storedCrcText) + " <span class=\"mark\">(not a CRC)</span></td>";
    }
    page += "</tr>\n";
  }
  page +=
      "<tr><th>Computed now from the values below</th><td class=\"mono\" id=\"crc-computed-dec\">" +
      crcText(crc, false) + "</td><td class=\"mono\" id=\"crc-computed-hex\">" +
      crcText(crc, true) + "</td></tr>\n</table>\n";
  // Without a set there is nothing to judge, so the note stands in for a verdict and the section
  // ends.
  if (!facts.setFile) {
    page +=
        "<p id=\"verdict\">No parameter set was given: the values are the template's defaults "
        "and there is no stored CRC to compare.</p>\n";
    return;
  }
  const std::string findings = countOf(facts.findings.size(), "finding", "findings");
  // A stored text that is not a CRC fails storedCrcMatches, so it lands in the mismatch branch
  // below.
  if (storedCrcMatches(facts) && facts.findings.empty()) {
    page +=
        "<p class=\"verdict matches\" id=\"verdict\">The stored CRC matches the CRC computed "
        "now.</p>\n";
  } else if (storedCrcMatches(facts)) {
    // A matching CRC only says the values were not changed since; it does not say the program
    // would have stored them.
    page +=
        "<p class=\"verdict findings\" id=\"verdict\">The stored CRC matches the CRC "
        "computed now, but the parameter set has " +
        findings + ": it is not a set the program would have saved as it stands.</p>\n";
  } else {
    page +=
        "<p class=\"verdict mismatch\" id=\"verdict\">The stored CRC does NOT match the CRC "
        "computed now from the values below.";
    if (!facts.findings.empty()) page += " The parameter set also has " + findings + ".";
    page += "</p>\n";
  }
  if (facts.findings.empty()) return;
  // The lines verify prints: a blank or line break in a value shows as its escape, not as
  // nothing.
  page += "<ul class=\"findings\" id=\"findings\">\n";
  // The same lines verify prints, escaped for control characters first and then for HTML.
  for (const SetFinding& f : facts.findings)
    page += "<li class=\"text\">" + htmlText(escapeControls(findingLine(f))) + "</li>\n";
  page += "</ul>\n";
}

void rowsSection(std::string& page, const ReportFacts& facts) {
  // changed and unreached count rows; marked counts the distinct rows that have at least one
  // finding, not the findings.
  size_t changed = 0, unreached = 0, marked = 0;
  for (const RecordRow& r : facts.values.rows) {
    changed += r.differsFromDefault() ? 1 : 0;
    unreached += r.reached ? 0 : 1;
  }
  // The findings of each row beside its value; "not in the set" has its own mark already.
  std::vector<std::vector<const SetFinding*>> marks(facts.values.rows.size() + 1);
  for (const SetFinding& f : facts.findings) {
    // marks is indexed by row number with slot 0 unused, so a finding outside 1..rows.size() is
    // skipped rather than indexed.
    if (f.row < 1 || static_cast<size_t>(f.row) >= marks.size()) continue;
    if (f.kind == SetFinding::Kind::NotReached) continue;
    std::vector<const SetFinding*>& of = marks[static_cast<size_t>(f.row)];
    // Counts a row only at its first finding: two findings on row 4 and one on row 7 give marked =
    // 2.
    marked += of.empty() ? 1 : 0;
    of.push_back(&f);
  }
  page += "<h2>Parameters</h2>\n<p>" + std::to_string(facts.values.rows.size()) +
          " rows in grid order; " + std::to_string(changed) + " differ from the template's default";
  // The unreached count is printed only with a set.
  if (facts.setFile) page += "; " + std::to_string(unreached) + " not reached by the parameter set";
  if (marked > 0) page += "; " + countOf(marked, "row", "rows") + " marked with findings";
  page += ".</p>\n";
  page +=
      "<table class=\"rows\" id=\"rows\">\n<thead><tr><th>Row</th><th>Name</th><th>Caption</th>"
      "<th>TYPE</th><th>Value</th><th>Bytes (hex)</th><th>MIN</th><th>MAX</th><th>Access</th>"
      "<th>Default</th><th>Differs from default</th></tr></thead>\n<tbody>\n";
  for (const RecordRow& r : facts.values.rows) {
    const std::vector<const SetFinding*>& rowMarks = marks[static_cast<size_t>(r.row)];
    if (r.reached) {
      page += rowMarks.empty() ? "<tr>" : "<tr class=\"finding\">";
    } else {
      // A row both unreached and with findings takes the finding background, the later of two
      // equally weighted rules in kStyle, and keeps its red-row mark in words.
      page += rowMarks.empty() ? "<tr class=\"unreached\">" : "<tr class=\"unreached finding\">";
    }
    page += "<td>" + std::to_string(r.row) + "</td>";
    page += "<td class=\"text\">" + htmlText(r.name) + "</td>";
    page += "<td class=\"text\">" + htmlText(r.caption) + "</td>";
    page += "<td class=\"text\">" + shown(r.type) + "</td>";
    page += "<td class=\"text value\">" + shown(r.value);
    if (!r.reached) page += "<br/><span class=\"mark\">not in the parameter set</span>";
    for (const SetFinding* f : rowMarks)
      page += "<br/><span class=\"mark finding\">" + htmlText(escapeControls(f->text)) + "</span>";
    page += "</td>";
    // A row with no encoded bytes says so in words rather than leaving the cell blank.
    if (r.bytes.empty()) {
      page += "<td class=\"bytes none\">no bytes</td>";
    } else {
      page += "<td class=\"mono bytes\">" + hexBytes(r.bytes) + "</td>";
    }
    page += "<td class=\"text\">" + htmlText(r.min) + "</td>";
    page += "<td class=\"text\">" + htmlText(r.max) + "</td>";
    page += r.editable ? "<td>editable</td>" : "<td>locked</td>";
    page += "<td class=\"text\">" + shown(r.defaultValue) + "</td>";
    page += r.differsFromDefault() ? "<td class=\"mark\">differs</td>" : "<td></td>";
    page += "</tr>\n";
  }
  page += "</tbody>\n</table>\n";
  for (const RecordRow& r : facts.values.rows) {
    // Only rows with bytes whose valueRow is not their own get a note: a name first at row 2 and
    // repeated at row 9 gives a note that row 9's bytes encode row 2.
    if (r.bytes.empty() || r.valueRow == r.row) continue;
    page += "<p><span class=\"mark\">Row " + std::to_string(r.row) + ":</span> the name " +
            htmlText(r.name) + " repeats; the bytes encode the value of row " +
            std::to_string(r.valueRow) + ", as the program does.</p>\n";
  }
  // The legend is needed only when some row carries the unreached mark.
  if (facts.setFile && unreached > 0) {
    page +=
        "<p>Rows marked \"not in the parameter set\" were not reached by any entry of the set; "
        "they keep the template's default and the program shows them red.</p>\n";
  }
}

}  // namespace

std::string reportPage(const ReportFacts& facts) {
  const ValuesRecord& v = facts.values;
  std::string page;
  // An estimate to limit reallocations: 50 rows reserve 4096 + 50 × 400 = 24096 bytes, and the
  // page still grows past it if needed.
  page.reserve(4096 + v.rows.size() * 400);
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>";
  // The device name is escaped in the title as well as in the facts table.
  page += "iParameter validation record: " + htmlText(v.device) + "</title>\n<style>\n";
  page += kStyle;
  page += "</style>\n</head>\n<body>\n<h1>iParameter validation record</h1>\n";
  page += "<table class=\"facts\">\n";
  fact(page, "Device", "<span class=\"text\">" + shown(v.device) + "</span>");
  fact(page, "Release", "<span class=\"text\">" + shown(v.release) + "</span>");
  fact(page, "Vendor", "<span class=\"text\">" + shown(v.vendor) + "</span>");
  fact(page, "Template", fileFact(facts.templateFile));
  // Without a set the description row is left out and the set row says the defaults are shown.
  if (facts.setFile) {
    fact(page, "Parameter set", fileFact(*facts.setFile));
    fact(page, "Description", "<span class=\"text\">" + shown(facts.description) + "</span>");
  } else {
    fact(page, "Parameter set", "<span class=\"none\">none: the template's defaults</span>");
  }
  // madeAt and producer are filled by commandReport, since collectReport leaves them empty.
  fact(page, "Report made", "<span id=\"made-at\">" + htmlText(facts.madeAt) + "</span>");
  fact(page, "Made by", htmlText(facts.producer));
  page += "</table>\n";
  crcSection(page, facts);
  rowsSection(page, facts);
  // The check table's cells stay empty, to be filled in by hand on the printed page.
  page +=
      "<h2>Check</h2>\n<table class=\"check\">\n<tr><th>Checked by</th><th>Date</th>"
      "<th>Signature</th></tr>\n<tr><td></td><td></td><td></td></tr>\n</table>\n"
      "</body>\n</html>\n";
  return page;
}

}  // namespace nx::cli
