/*
 * Drives the save, verify and report commands through runCli against the example templates and a
 * temporary folder. save builds a parameter set from a template, a required --comment, an optional
 * --set overlay and --value NAME=TEXT entries, then prints the path it wrote. It is checked for
 * value validation, target-name rewriting and refusal of targets that are no regular file. verify
 * recomputes a set's CRC against a template and reports OK or MISMATCH. Every refusal must end
 * with status 2 and leave the folder's files as they were, which the tests check through names()
 * and read().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include "cli/cli.h"
#include "cli/escape.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"

namespace nx::cli {
namespace {

namespace fs = std::filesystem;

using Result = nx::test::CliResult;
using nx::test::runCli;

// Little-endian example whose rows the save tests set: Offset, Range, Hysteresis, DeviceId,
// Muting, OutputMode and Location.
const std::string kSensor = std::string(NX_EXAMPLES) + "/Sensor_LittleEndian.xml";
const std::string kDemo = std::string(NX_EXAMPLES) + "/Demo_unit.xml";

using CliSetsTest = nx::test::TempFolderTest;

// save prints the path it wrote and stores values XML-escaped, so "<Nord>" appears as
// &lt;Nord&gt;. verify prints "OK " followed by the same text crc prints for the set.
TEST_F(CliSetsTest, SaveThenVerifyAgreeAndAnEditedFileMismatches) {
  std::string set = path("sensor.xml");
  Result saved = runCli({"save", kSensor, set, "--comment", "Gate <A> & B", "--value", "Offset=-30",
                         "--value", "Muting=On", "--value", "Location=Tür 3 <Nord>"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, set + "\n");
  EXPECT_EQ(saved.err, "");

  Result crc = runCli({"crc", kSensor, "--set", set});
  ASSERT_EQ(crc.status, 0) << crc.err;
  Result verified = runCli({"verify", set, "--template", kSensor});
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_EQ(verified.out, "OK " + crc.out);
  // The values typed went in: the CRC differs from the defaults'.
  EXPECT_NE(crc.out, runCli({"crc", kSensor}).out);

  std::string text = read(set);
  EXPECT_NE(text.find("<VALUE>Tür 3 &lt;Nord&gt;</VALUE>"), std::string::npos);
  size_t at = text.find("<VALUE>-30</VALUE>");
  ASSERT_NE(at, std::string::npos);
  // The 18-character replacement turns -30 into -31. verify must then exit 1 and print the stored
  // value, taken from the earlier crc output without its newline, next to the newly computed one,
  // whose own newline ends the line.
  put(set, text.replace(at, 18, "<VALUE>-31</VALUE>"));
  Result changed = runCli({"verify", set, "--template", kSensor});
  EXPECT_EQ(changed.status, 1);
  std::string stored = crc.out.substr(0, crc.out.size() - 1);
  std::string computed = runCli({"crc", kSensor, "--set", set}).out;
  EXPECT_EQ(changed.out, "MISMATCH stored " + stored + " computed " + computed);
}

// The second set starts from the first set's values and then applies each --value in order.
// Offset=11 is carried over, Range ends at 500, and 400 is nowhere in the file.
TEST_F(CliSetsTest, SaveOverlaysTheSetThenTheValuesInOrder) {
  std::string first = path("first.xml");
  ASSERT_EQ(runCli({"save", kSensor, first, "--comment", "one", "--value", "Offset=11", "--value",
                    "Range=300"})
                .status,
            0);
  std::string second = path("second.xml");
  Result r = runCli({"save", kSensor, second, "--comment", "two", "--set", first, "--value",
                     "Range=400", "--value", "Range=500"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = read(second);
  EXPECT_NE(text.find("<VALUE>11</VALUE>"), std::string::npos) << "from the set";
  EXPECT_NE(text.find("<VALUE>500</VALUE>"), std::string::npos) << "the last --value wins";
  EXPECT_EQ(text.find("<VALUE>400</VALUE>"), std::string::npos);
  EXPECT_EQ(runCli({"verify", second, "--template", kSensor}).status, 0);
}

// The messages spell out the cell rules. Offset takes integers from -500 to 500, including hex
// such as 0x1F. Hysteresis lets 2.5 through the cell check but not through the encoding. DeviceId
// and OutputMode are locked, and Muting is case sensitive. Location=any text = fine passes, so the
// name ends at the first '='.
TEST_F(CliSetsTest, ValuesAreCheckedAsIfTyped) {
  struct Case {
    std::string value;
    int status;
    std::string err;
  } cases[] = {
      {"Offset=-500", 0, ""},
      {"Offset=0x1F", 0, ""},
      {"Offset=501", 2, "Input error: Value is not in valid range. Min: -500 Max: 500\n"},
      {"Offset=12abc", 2, "Entry error: Only integer are allowed\n"},
      {"Offset=", 2, "Entry error: Only integer are allowed\n"},
      {"Hysteresis=25", 0, ""},
      // The cell rules take it; the encoding does not, so no set with an unknown CRC is written.
      {"Hysteresis=2.5", 2,
       "The value in row 7 (Hysteresis) cannot be encoded for the CRC: ''2.5'' ist kein "
       "gültiger Integer-Wert; the parameter set was not saved.\n"},
      {"Hysteresis=100.5", 2, "Entry error: Value is not in valid range. Min: 0 Max: 100\n"},
      {"Hysteresis=abc", 2, "Entry Error: Only integer are allowed\n"},
      {"DeviceId=5", 2, "Error: Is not allowed to change the value\n"},
      // Re-typing the text a cell holds is not validated, even on a locked row.
      {"DeviceId=0x1A2B3C4D", 0, ""},
      {"Muting=On", 0, ""},
      {"Muting=Off", 0, ""},
      {"Muting=on", 2, "nx-ipar save: Muting takes \"On\" or \"Off\"\n"},
      {"OutputMode=Dark", 2, "Error: Is not allowed to change the value\n"},
      {"Location=any text = fine", 0, ""},
  };
  for (const Case& c : cases) {
    // Empties the folder before each case, so an earlier case's set.xml cannot satisfy the exists
    // check, which expects the file exactly when the status is 0.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Result r =
        runCli({"save", kSensor, path("set.xml"), "--comment", "values", "--value", c.value});
    EXPECT_EQ(r.status, c.status) << c.value << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.value;
    EXPECT_EQ(fs::exists(path("set.xml")), c.status == 0) << c.value;
  }
}

// Each refusal exits 2 with nothing on stdout. Only the start of stderr is compared, because usage
// errors go on with the usage text. Afterwards the folder must hold only foreign.xml, so no
// refused command leaves a file. A one-character description or base name is refused (a.xml and a
// alike), and the ACME set is refused both as --set and by verify.
TEST_F(CliSetsTest, RefusalsAndUsageErrorsWriteNothing) {
  std::string foreign = path("foreign.xml");
  put(foreign, "<IPAR_CRC><CRC><VALUE>0</VALUE><VENDOR>ACME</VENDOR></CRC><PARAMETER/></IPAR_CRC>");
  // One character more than the 255 a description may hold.
  std::string longText(256, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the start of stderr
  } cases[] = {
      {{"save", kSensor, path("set.xml"), "--comment", "a"},
       "You must enter at least more then one character for the description\n"},
      {{"save", kSensor, path("set.xml"), "--comment", longText},
       "nx-ipar save: the description holds more than 255 characters\n"},
      {{"save", kSensor, path("a.xml"), "--comment", "ok"},
       "You must enter at least more then one character for the filename\n"},
      {{"save", kSensor, path("a"), "--comment", "ok"},
       "You must enter at least more then one character for the filename\n"},
      {{"save", kSensor, path("set.xml"), "--comment", "ok", "--set", foreign},
       "This Template is not allowed!\n"},
      {{"save", kSensor, path("set.xml"), "--comment", "ok", "--set", kDemo},
       "Wrong parameter set\n"},
      {{"save", kSensor, path("set.xml"), "--comment", "ok", "--value", "Nope=1"},
       "nx-ipar save: the template has no parameter named \"Nope\"\nusage:"},
      {{"save", kSensor, path("set.xml"), "--comment", "ok", "--value", "Offset"},
       "nx-ipar save: --value takes NAME=TEXT\nusage:"},
      {{"save", kSensor, path("set.xml")}, "usage:"},
      {{"save", kSensor, "--comment", "ok"}, "usage:"},
      {{"verify", path("set.xml")}, "usage:"},
      {{"verify", "--template", kSensor}, "usage:"},
      {{"verify", foreign, "--template", kSensor}, "This Template is not allowed!\n"},
  };
  for (const Case& c : cases) {
    Result r = runCli(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    EXPECT_EQ(names(), std::set<std::string>{"foreign.xml"}) << c.err;
  }
}

#ifndef _WIN32
// save and report write only onto a regular file the user may write, or a new name; anything
// else, named directly or through a link, is refused with status 2 and left as it was.
TEST_F(CliSetsTest, SaveAndReportRefuseTargetsThatAreNoRegularFile) {
  ::mkfifo(path("pipe.xml").c_str(), 0666);
  // A folder whose name carries the .xml extension, so only its type can lead to the refusal.
  fs::create_directories(dir / "folder.xml");
  // A link to the pipe and two links pointing at each other: the target is judged after following
  // links, and the loop is reported instead of followed.
  fs::create_symlink(dir / "pipe.xml", dir / "to_pipe.xml");
  fs::create_symlink(dir / "loop_b.xml", dir / "loop_a.xml");
  fs::create_symlink(dir / "loop_a.xml", dir / "loop_b.xml");
  // Read-only for everyone; the owner's write bit is given back at the end of the test.
  put("ro.xml", "<earlier/>");
  fs::permissions(dir / "ro.xml",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A device node of the test's own, never the system's: as root a fault would replace it.
  const bool device = ::mknod(path("null.xml").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const struct {
    const char* name;
    const char* reason;
  } targets[] = {
      {"pipe.xml", "it is a pipe (FIFO), not a regular file"},
      {"to_pipe.xml", "it is a pipe (FIFO), not a regular file"},
      {"folder.xml", "it is a folder"},
      {"loop_a.xml", "its symbolic links form a loop"},
      {"ro.xml", "the file is read-only"},
      {"null.xml", "it is a device, not a regular file"},
  };
  for (const auto& t : targets) {
    // When mknod failed, for example without the privilege to create a device node, that target is
    // skipped.
    if (!device && std::string(t.name) == "null.xml") continue;
    const std::string target = path(t.name);
    // symlink_status reads a link itself, so after both refused commands a link must still be a
    // link and a pipe still a pipe.
    const fs::file_type before = fs::symlink_status(target).type();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"save", kDemo, target, "--comment", "named"},
          std::vector<std::string>{"report", kDemo, "--output", target}}) {
      Result r = runCli(args);
      EXPECT_EQ(r.status, 2) << args[0] << " " << t.name;
      EXPECT_EQ(r.out, "") << args[0] << " " << t.name;
      // The message names the path as given and the reason that fits its type, alike for save and
      // report.
      EXPECT_EQ(r.err, "The file \"" + target + "\" could not be saved: " + t.reason +
                           "; nothing was changed.\n")
          << args[0] << " " << t.name;
      EXPECT_EQ(fs::symlink_status(target).type(), before) << args[0] << " " << t.name;
    }
  }
  // Neither refusal may have changed the read-only file's content.
  EXPECT_EQ(read(dir / "ro.xml"), "<earlier/>");
  fs::permissions(dir / "ro.xml", fs::perms::owner_write, fs::perm_options::add);
}
#endif

// A name whose extension is replaced may name a file the user never meant: that file is replaced
// only with --replace, and the refusal names both files.
TEST_F(CliSetsTest, AnotherFileUnderTheRewrittenNameIsReplacedOnlyWithReplace) {
  const std::string earlier = "<earlier/>";
  put("Line_A_v1.xml", earlier);
  // The extension .5 is replaced, so Line_A_v1.5 would be saved as Line_A_v1.xml, an existing file
  // that is not the one named. Without --replace the save is refused with both paths named, and
  // the folder keeps only the earlier file.
  Result refused = runCli({"save", kDemo, path("Line_A_v1.5"), "--comment", "named"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "nx-ipar save: \"" + path("Line_A_v1.5") + "\" would be saved as \"" +
                             path("Line_A_v1.xml") +
                             "\", which already exists and is another file; nothing was changed "
                             "(--replace replaces it)\n");
  EXPECT_EQ(read(dir / "Line_A_v1.xml"), earlier);
  EXPECT_EQ(names(), std::set<std::string>{"Line_A_v1.xml"});

  // With --replace the same command overwrites Line_A_v1.xml.
  Result replaced = runCli({"save", kDemo, path("Line_A_v1.5"), "--comment", "named", "--replace"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_NE(read(dir / "Line_A_v1.xml"), earlier);
  // A flag takes no value.
  EXPECT_EQ(runCli({"save", kDemo, path("x.5"), "--comment", "c", "--replace=yes"}).status, 2);
}

// The last extension of the file name, in any letter case, becomes .xml, and a name without one
// gets .xml appended. Every case must exit 0, print the rewritten path and leave a file there.
TEST_F(CliSetsTest, TargetNameFollowsTheExtensionRule) {
  // Creates the folder the fourth case saves into; its .txt belongs to a folder name and must not
  // be rewritten.
  fs::create_directories(dir / "old.txt");
  struct Case {
    std::string given;
    std::string written;
    std::vector<std::string> flags;
  } cases[] = {
      {path("Set.XML"), path("Set.xml"), {}},
      // Set.xml exists now and is not the file named: only --replace replaces it.
      {path("Set.txt"), path("Set.xml"), {"--replace"}},
      {path("plain"), path("plain.xml"), {}},
      {path("old.txt/set.txt"), path("old.txt/set.xml"), {}},
      {path("Line_A_v1.5"), path("Line_A_v1.xml"), {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"save", kDemo, c.given, "--comment", "named"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    Result r = runCli(args);
    EXPECT_EQ(r.status, 0) << c.given << ": " << r.err;
    EXPECT_EQ(r.out, c.written + "\n");
    EXPECT_TRUE(fs::exists(c.written)) << c.written;
    // By the names the folder lists: on Windows "Set.XML" and "Set.xml" are one file.
    if (c.given != c.written) {
      fs::path given = c.given;
      for (const auto& entry : fs::directory_iterator(given.parent_path()))
        EXPECT_NE(entry.path().filename(), given.filename()) << c.given;
    }
  }
}

// A first save creates set.xml, and three failing saves must leave its bytes unchanged. A missing
// folder gives the system's reason, and a path below the regular file "plain" fails. A template
// whose LONG default is 1.5 stops the save at the encoding. The folder must then list exactly
// set.xml, plain and bad.xml, so no failed save leaves a file behind.
TEST_F(CliSetsTest, FailedSaveKeepsTheEarlierFile) {
  std::string set = path("set.xml");
  ASSERT_EQ(runCli({"save", kDemo, set, "--comment", "first"}).status, 0);
  std::string earlier = read(set);
  put(path("plain"), "not a folder");

  Result missing = runCli({"save", kDemo, path("missing/set.xml"), "--comment", "second"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
  Result underFile = runCli({"save", kDemo, path("plain/set.xml"), "--comment", "second"});
  EXPECT_EQ(underFile.status, 2);
  // A value the encoding rejects ends the save before the file is touched.
  std::string bad = path("bad.xml");
  put(bad,
      "<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC><PARAMETER><P><TYPE>LONG</TYPE>"
      "<DEFAULT>1.5</DEFAULT></P></PARAMETER></T>");
  Result unencodable = runCli({"save", bad, set, "--comment", "second"});
  EXPECT_EQ(unencodable.status, 2);
  EXPECT_EQ(unencodable.err,
            "The value in row 1 (P) cannot be encoded for the CRC: ''1.5'' ist kein gültiger "
            "Integer-Wert; the parameter set was not saved.\n");

  EXPECT_EQ(read(set), earlier);
  EXPECT_EQ(names(), (std::set<std::string>{"set.xml", "plain", "bad.xml"}));
}

// The stored CRC must be plain decimal within 32 bits. Empty text, a minus sign, 4294967296 (one
// above 0xFFFFFFFF), a trailing space and a 0x prefix are each refused with status 2 and "is not a
// CRC".
TEST_F(CliSetsTest, VerifyRefusesAStoredCrcThatIsNoNumber) {
  for (const char* value : {"", "-1", "4294967296", "12 ", "0x10"}) {
    std::string set = path("set.xml");
    put(set, std::string("<IPAR_CRC><CRC><VALUE>") + value +
                 "</VALUE><VENDOR>NORVEXA</VENDOR></CRC><PARAMETER><Timeout><VALUE>100</VALUE>"
                 "</Timeout><Monitoring><VALUE>1</VALUE></Monitoring></PARAMETER></IPAR_CRC>");
    Result r = runCli({"verify", set, "--template", kDemo});
    EXPECT_EQ(r.status, 2) << value;
    EXPECT_EQ(r.out, "") << value;
    EXPECT_NE(r.err.find("is not a CRC"), std::string::npos) << value << ": " << r.err;
  }
}

}  // namespace
}  // namespace nx::cli

namespace nx::cli {
namespace {

#ifndef _WIN32
// One path, one line: a newline in the name must not split what save prints.
TEST_F(CliSetsTest, SavePrintsThePathWithControlCharactersEscaped) {
  // The file is created under the name with the real newline, but the printed path has it escaped,
  // so stdout holds exactly one newline, the one ending the line.
  Result r = runCli({"save", kDemo, path("two\nlines.xml"), "--comment", "named"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, escapeControls(path("two\nlines.xml")) + "\n");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  EXPECT_TRUE(fs::exists(path("two\nlines.xml")));
}
#endif

}  // namespace
}  // namespace nx::cli
