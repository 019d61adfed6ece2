/*
 * Runs the check command end to end through runCli on templates written into a temporary folder.
 * It checks the exit status, stdout, stderr and the layout of findings. JSON output is parsed back
 * with a strict local reader and must list the same findings, in the same order, as the text
 * output. Every example template must report nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <variant>

#include "cli/cli.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"

namespace nx::cli {
namespace {

using Result = nx::test::CliResult;
using nx::test::runCli;

// write returns what put returns, which the tests pass to the command as the file's path.
class CheckTest : public nx::test::TempFolderTest {
 protected:
  std::string write(const std::string& name, const std::string& content) {
    return put(name, content);
  }
};

// header goes between VENDOR and the CRC's DEFAULT; entries become PARAMETER's children, the rows
// the command reports.
std::string templateXml(const std::string& entries, const std::string& header = "") {
  return "<T><CRC><VENDOR>NORVEXA</VENDOR>" + header + "<DEFAULT>0</DEFAULT></CRC><PARAMETER>" +
         entries + "</PARAMETER></T>";
}

// Example: entry("Speed", "INT", "10", "0", "100") gives <Speed> with CAPTION Speed, DEFAULT 10,
// TYPE INT, MIN 0, MAX 100, ENABLE Yes and TOOLTIP tip.
std::string entry(const std::string& name, const std::string& type, const std::string& value,
                  const std::string& min, const std::string& max,
                  const std::string& enable = "Yes") {
  return "<" + name + "><CAPTION>" + name + "</CAPTION><DEFAULT>" + value + "</DEFAULT><TYPE>" +
         type + "</TYPE><MIN>" + min + "</MIN><MAX>" + max + "</MAX><ENABLE>" + enable +
         "</ENABLE><TOOLTIP>tip</TOOLTIP></" + name + ">";
}

// A small JSON reader, strict enough to reject what a tool's parser would reject: control
// characters and invalid UTF-8 in strings, bad escapes, trailing commas, trailing text.
struct Json;
using JsonObject = std::map<std::string, Json>;
using JsonArray = std::vector<Json>;
// One JSON value; objects are maps, so key order is not kept and a repeated key is refused while
// reading.
struct Json {
  std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject> v;
};

// Reads by recursive descent from position i_ in s_, a view that the caller's string must outlive;
// each step skips leading whitespace itself.
class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}
  std::optional<Json> document() {
    auto value = read();
    ws();
    if (!value || i_ != s_.size()) return std::nullopt;
    return value;
  }

 private:
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
      ++i_;
  }
  bool eat(char c) {
    ws();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  std::optional<Json> read() {
    ws();
    if (i_ >= s_.size()) return std::nullopt;
    char c = s_[i_];
    if (c == '[') {
      ++i_;
      JsonArray a;
      if (eat(']')) return Json{a};
      // Another value must follow each comma. In "[1,]" the read of "]" finds no digits and fails,
      // which refuses the trailing comma.
      do {
        auto item = read();
        if (!item) return std::nullopt;
        a.push_back(*item);
      } while (eat(','));
      if (!eat(']')) return std::nullopt;
      return Json{a};
    }
    if (c == '{') {
      ++i_;
      JsonObject o;
      if (eat('}')) return Json{o};
      do {
        ws();
        auto key = string();
        if (!key || !eat(':')) return std::nullopt;
        auto value = read();
        if (!value || o.count(*key)) return std::nullopt;
        o[*key] = *value;
      } while (eat(','));
      if (!eat('}')) return std::nullopt;
      return Json{o};
    }
    if (c == '"') {
      auto text = string();
      if (!text) return std::nullopt;
      return Json{*text};
    }
    for (const char* word : {"true", "false", "null"}) {
      if (s_.substr(i_).starts_with(word)) {
        i_ += std::string_view(word).size();
        if (word[0] == 'n') return Json{nullptr};
        return Json{word[0] == 't'};
      }
    }
    // Numbers are only an optional minus and digits, which is enough for row numbers; stod makes
    // the double the variant holds.
    size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    if (i_ == start) return std::nullopt;
    return Json{std::stod(std::string(s_.substr(start, i_ - start)))};
  }
  // Expects i_ on the opening quote and leaves it after the closing one; the text comes back with
  // its escapes resolved.
  std::optional<std::string> string() {
    if (i_ >= s_.size() || s_[i_] != '"') return std::nullopt;
    ++i_;
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        if (++i_ >= s_.size()) return std::nullopt;
        char e = s_[i_++];
        // A simple escape maps by position: the k-th character of simple stands for the k-th of
        // meaning, so "n" gives a line feed.
        static const std::string_view simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
        if (auto k = simple.find(e); k != std::string_view::npos) {
          out += meaning[k];
        } else if (e == 'u' && i_ + 4 <= s_.size()) {
          unsigned code = std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16);
          i_ += 4;
          if (code < 0x80) {
            out += static_cast<char>(code);
          } else {
            out += "<U+" + std::to_string(code) + ">";  // enough to compare in the tests
          }
        } else {
          return std::nullopt;
        }
        continue;
      }
      if (c >= 0x80) {
        // Well-formed UTF-8 only.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        // F0 to F4 start four bytes, C2 to DF two, other bytes from E0 up three. A lead from 80 to
        // C1 gets 0 and fails, as does any following byte outside 80 to BF.
        if (len == 0 || i_ + len > s_.size()) return std::nullopt;
        for (int k = 1; k < len; ++k)
          if ((static_cast<unsigned char>(s_[i_ + k]) & 0xC0) != 0x80) return std::nullopt;
        out.append(s_.substr(i_, len));
        i_ += len;
        continue;
      }
      out += static_cast<char>(c);
      ++i_;
    }
    if (i_ >= s_.size()) return std::nullopt;
    ++i_;
    return out;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// Each case runs the command once. stderr is matched whole, or by prefix when the expected text
// ends in "...", and a failing run must leave stdout empty.
TEST_F(CheckTest, ExitStatusAndStreams) {
  std::string sound = templateXml(entry("Speed", "INT", "10", "0", "100"));
  struct Case {
    const char* what;
    std::vector<std::string> args;  // "@name" is replaced by a file holding files[name]
    int status;
    std::string outEnd;  // the end of stdout
    std::string err;     // stderr, or its start when it ends in "..."
  } cases[] = {
      {"sound", {"check", "@sound"}, kOk, "0 errors, 0 warnings\n", ""},
      {"warnings only", {"check", "@warn"}, kOk, "0 errors, 1 warning\n", ""},
      {"an error", {"check", "@error"}, kMismatch, "1 error, 0 warnings\n", ""},
      {"json with an error", {"check", "@error", "--format", "json"}, kMismatch, "]\n", ""},
      {"json, sound", {"check", "--format=json", "@sound"}, kOk, "[]\n", ""},
      {"vendor refused", {"check", "@vendor"}, kFailed, "", "This Template is not allowed!\n"},
      {"parameter set", {"check", "@set"}, kFailed, "", "This Template is a set of parameter!\n"},
      {"not well-formed", {"check", "@broken"}, kFailed, "", "..."},
      {"missing file", {"check", "@missing"}, kFailed, "", "..."},
      {"no template", {"check"}, kFailed, "", "usage: nx-ipar check ..."},
      {"two templates", {"check", "@sound", "@sound"}, kFailed, "", "usage: nx-ipar check ..."},
      {"unknown format",
       {"check", "@sound", "--format", "xml"},
       kFailed,
       "",
       "usage: nx-ipar check ..."},
      {"unknown option",
       {"check", "@sound", "--set", "x"},
       kFailed,
       "",
       "usage: nx-ipar check ..."},
  };
  // warn differs from sound only in ENABLE "yes", and error only in a DEFAULT of 1.5 for an INT.
  // vendor names another VENDOR, set holds VALUE where a template has DEFAULT, broken leaves CRC
  // unclosed, and missing names a path never written.
  std::map<std::string, std::string> files = {
      {"sound", write("sound.xml", sound)},
      {"warn", write("warn.xml", templateXml(entry("Speed", "INT", "10", "0", "100", "yes")))},
      {"error", write("error.xml", templateXml(entry("Speed", "INT", "1.5", "0", "100")))},
      {"vendor", write("vendor.xml",
                       "<T><CRC><VENDOR>OTHER</VENDOR><DEFAULT>0</DEFAULT></CRC>"
                       "<PARAMETER><!-- c --></PARAMETER></T>")},
      {"set", write("set.xml",
                    "<T><CRC><VENDOR>NORVEXA</VENDOR><VALUE>1</VALUE></CRC>"
                    "<PARAMETER><Speed><VALUE>1</VALUE></Speed></PARAMETER></T>")},
      {"broken", write("broken.xml", "<T><CRC></T>")},
      {"missing", (dir / "nothing.xml").string()},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    // An "@name" argument becomes that file's path; anything else is passed as it stands.
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? files[a.substr(1)] : a);
    Result r = runCli(args);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    EXPECT_TRUE(r.out.ends_with(c.outEnd)) << c.what << "\n" << r.out;
    // Example: "usage: nx-ipar check ..." requires stderr to start with "usage: nx-ipar check ".
    // "..." alone only requires stderr to be non-empty.
    if (c.err.ends_with("...")) {
      EXPECT_TRUE(r.err.starts_with(c.err.substr(0, c.err.size() - 3))) << c.what << "\n" << r.err;
      EXPECT_FALSE(r.err.empty()) << c.what;
    } else {
      EXPECT_EQ(r.err, c.err) << c.what;
    }
    if (c.status == kFailed) {
      EXPECT_EQ(r.out, "") << c.what;
    }
  }
}

// Keeps only the location and severity of each line, so the test holds however the messages are
// worded. The comment between the entries is expected as row 2 named "#comment", so rows count
// every child node of PARAMETER.
TEST_F(CheckTest, TextLines) {
  std::string path =
      write("t.xml", templateXml(entry("Speed", "INT", "10", "0", "100", "yes") + "<!-- x -->" +
                                     entry("Mode", "BOOL", "On", "On", "On"),
                                 "<ENDIAN>bigEndian</ENDIAN>"));
  Result r = runCli({"check", path});
  EXPECT_EQ(r.status, kMismatch) << r.out;
  std::istringstream lines(r.out);
  std::vector<std::string> prefixes;
  for (std::string line; std::getline(lines, line);) {
    // Example: "row 1 (Speed): warning: text" is cut after the second ": " to "row 1 (Speed):
    // warning: ". A line without ": ", the summary, stays whole.
    size_t severity = line.find(": ");
    prefixes.push_back(
        severity == std::string::npos ? line : line.substr(0, line.find(": ", severity + 2) + 2));
  }
  std::vector<std::string> expected = {
      "template: warning: ", "row 1 (Speed): warning: ", "row 2 (#comment): error: ",
      "row 3 (Mode): warning: ", "1 error, 3 warnings"};
  EXPECT_EQ(prefixes, expected) << r.out;
}

TEST_F(CheckTest, JsonParsesBackToTheSameFindings) {
  // Texts from the template reach the output: quotes, backslashes, a line break, a tab,
  // non-ASCII text and a control character that XML allows only as a reference.
  std::string odd = "a\"b\\c\nd\te \xC3\xA4 &#x7F;";
  // odd is read by the XML parser, which turns &#x7F; into the byte 0x7F. It is then quoted in
  // findings for Speed's DEFAULT and Mode's ENABLE.
  std::string path =
      write("t.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                         templateXml(entry("Speed", "INT", odd, "0", "100") +
                                         entry("Mode", "BOOL", "Off", "Off", "On", odd),
                                     "<ENDIAN>BIGENDIAN</ENDIAN>"));
  Result text = runCli({"check", path});
  Result json = runCli({"check", path, "--format", "json"});
  EXPECT_EQ(json.status, text.status);
  EXPECT_EQ(json.status, kMismatch);
  auto parsed = JsonReader(json.out).document();
  ASSERT_TRUE(parsed.has_value()) << json.out;
  ASSERT_TRUE(std::holds_alternative<JsonArray>(parsed->v)) << json.out;
  const JsonArray& items = std::get<JsonArray>(parsed->v);

  std::vector<std::string> fromJson;
  for (const Json& item : items) {
    ASSERT_TRUE(std::holds_alternative<JsonObject>(item.v));
    const JsonObject& o = std::get<JsonObject>(item.v);
    // Each finding must be an object of exactly four keys; row, name and severity are read here,
    // row as a double.
    ASSERT_EQ(o.size(), 4u) << json.out;
    int row = static_cast<int>(std::get<double>(o.at("row").v));
    const std::string& name = std::get<std::string>(o.at("name").v);
    const std::string& severity = std::get<std::string>(o.at("severity").v);
    EXPECT_TRUE(severity == "error" || severity == "warning") << severity;
    EXPECT_EQ(row == 0, name.empty()) << json.out;
    // Rebuilt as the text format's location and severity, so both outputs must list the same
    // findings in the same order.
    fromJson.push_back((row == 0 ? "template" : "row " + std::to_string(row) + " (" + name + ")") +
                       ": " + severity);
  }
  std::vector<std::string> fromText;
  std::istringstream lines(text.out);
  for (std::string line; std::getline(lines, line);)
    if (line.find(": ") != std::string::npos)
      fromText.push_back(line.substr(0, line.find(": ", line.find(": ") + 2)));
  EXPECT_EQ(fromJson, fromText) << json.out << text.out;
  // The DEFAULT finding quotes the odd text; its line break must not split the text line.
  // The control character is quoted as \x7F, which JSON then escapes once more.
  EXPECT_NE(text.out.find("DEFAULT \"a\\\"b\\\\c\\nd\\te \xC3\xA4 \\x7F\""), std::string::npos)
      << text.out;
  EXPECT_NE(json.out.find("\\\\x7F"), std::string::npos) << json.out;
}

// Every .xml file in the folder named by NX_EXAMPLES must give kOk and no finding in both formats;
// other files are skipped.
TEST_F(CheckTest, ExamplesReportNothing) {
  for (const auto& file : std::filesystem::directory_iterator(NX_EXAMPLES)) {
    if (file.path().extension() != ".xml") continue;
    Result text = runCli({"check", file.path().string()});
    EXPECT_EQ(text.status, kOk) << file.path() << text.out << text.err;
    EXPECT_EQ(text.out, "0 errors, 0 warnings\n") << file.path();
    Result json = runCli({"check", file.path().string(), "--format", "json"});
    EXPECT_EQ(json.status, kOk) << file.path() << json.err;
    EXPECT_EQ(json.out, "[]\n") << file.path();
  }
}

}  // namespace
}  // namespace nx::cli
