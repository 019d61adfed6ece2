#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "commands/file_digest.h"
#include "support/temp_folder.h"

namespace nx {
namespace {

// Every byte value, over fifteen blocks and part of a sixteenth.
std::string allByteValues() {
  std::string bytes(1000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  return bytes;
}

// FIPS 180-4 examples and padding boundaries: 55 bytes still take the length in the same block,
// 56 to 63 need a second one, 64 and 120 fill blocks exactly.
TEST(Sha256, KnownAnswers) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
      // From another implementation (Python's hashlib).
      {allByteValues(), "89f4ff56a25dd1db06a4ce6033603775d705fb96f30f8693733fef602a1ca532"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sha256Hex(c.message), c.digest) << c.message.size() << " bytes";
    // Fed in uneven pieces, as a file is read: the same digest.
    for (size_t piece : {1, 7, 63, 64, 65}) {
      // The shorter messages cross every block border in small pieces already; a million single
      // bytes would only cost time.
      if (piece < 63 && c.message.size() > 4096) continue;
      Sha256 sha;
      for (size_t at = 0; at < c.message.size(); at += piece)
        sha.update(std::string_view(c.message).substr(at, piece));
      EXPECT_EQ(hexDigest(sha.finish()), c.digest) << c.message.size() << " bytes by " << piece;
    }
  }
}

using Sha256File = nx::test::TempFolderTest;

TEST_F(Sha256File, HashesTheBytesOrNamesTheFileItCannotRead) {
  std::string bytes = "<T>\r\n\xEF\xBB\xBF\0</T>";
  bytes += std::string(200000, 'x');  // more than one read
  EXPECT_EQ(sha256HexOfFile(put("f.xml", bytes)), sha256Hex(bytes));
  std::string missing = path("missing.xml");
  try {
    sha256HexOfFile(missing);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("The file \"" + missing + "\" could not be read: ", 0),
              0u)
        << e.what();
  }
}

}  // namespace
}  // namespace nx
