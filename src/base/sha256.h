#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nx {

// SHA-256 (FIPS 180-4), fed in pieces of any size; for the file hashes of a validation record.
class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  void update(std::string_view bytes);
  // The digest of everything fed so far. Feeding more afterwards is not allowed.
  Digest finish();

 private:
  void compress(const uint8_t* block);

  std::array<uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<uint8_t, 64> pending_{};
  size_t pendingSize_ = 0;
  uint64_t length_ = 0;  // bytes fed
};

// The digest as 64 lower-case hex digits.
std::string hexDigest(const Sha256::Digest& digest);

// hexDigest of `bytes`.
std::string sha256Hex(std::string_view bytes);

}  // namespace nx
