// nx-ipar under a locale whose decimal separator is a comma. What scripts read (check, the CRC,
// the report) is the same in every locale; only FLOAT input follows the user's separator, as the
// window's grid does. The locale is compiled into the test's own folder, so the machine needs no
// locale of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/hostile_process.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx {
namespace {

const std::string kProgram = NX_IPAR;

class LocaleTest : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    const std::string compile =
        "localedef -i de_DE -f UTF-8 '" + path("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8";
  }
  // nx-ipar in German or in the C locale.
  test::ProgramResult run(const std::vector<std::string>& args, bool german) {
    std::vector<std::string> environment = {"LANG=C"};
    if (german) environment = {"LOCPATH=" + dir.string(), "LC_ALL=de_DE.UTF-8"};
    return test::runProgram(kProgram, args, dir.string(), false, environment);
  }
};

TEST_F(LocaleTest, ScriptOutputIsTheSameInEveryLocale) {
  // Limits with fractions are written into check's messages.
  const std::string templ =
      put("t.xml", test::templateXml({{"Gain", "FLOAT", "2", "2.5", "1.5", "Yes"},
                                      {"Speed", "INT", "7", "0", "9", "Yes"}}));
  const std::vector<std::vector<std::string>> commands = {
      {"check", templ},
      {"check", templ, "--format", "json"},
      {"crc", templ},
      {"bytes", templ},
  };
  for (const auto& args : commands) {
    const test::ProgramResult c = run(args, false);
    const test::ProgramResult german = run(args, true);
    EXPECT_EQ(german.status, c.status) << args[0];
    EXPECT_EQ(german.out, c.out) << args[0];
  }
  EXPECT_NE(run({"check", templ}, true).out.find("MIN 2.5 is greater than MAX 1.5"),
            std::string::npos);
}

TEST_F(LocaleTest, FloatInputFollowsTheUsersDecimalSeparator) {
  const std::string templ =
      put("t.xml", test::templateXml({{"Gain", "FLOAT", "2", "0", "10", "Yes"}}));
  const std::string refused = "Entry Error: Only integer are allowed\n";
  const struct {
    const char* typed;
    bool german;
    bool passesTheCellRules;
  } cases[] = {
      {"2,5", true, true},
      {"2.5", true, false},
      {"2.5", false, true},
      {"2,5", false, false},
  };
  for (const auto& c : cases) {
    const test::ProgramResult r = run({"save", templ, path("out.xml"), "--comment", "cc", "--value",
                                       std::string("Gain=") + c.typed},
                                      c.german);
    // Either way no fraction is saved: the CRC encodes a FLOAT value as a whole number.
    EXPECT_EQ(r.status, 2) << c.typed;
    EXPECT_EQ(r.err == refused, !c.passesTheCellRules) << c.typed << ": " << r.err;
  }
}

}  // namespace
}  // namespace nx
