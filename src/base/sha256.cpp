/*
 * Computes SHA-256 incrementally. update keeps a partial block in pending_, compresses each full
 * 64-byte block into the eight-word state h_, and counts every byte fed in length_. finish feeds
 * the padding through update itself, so the last blocks take the same buffering path, then reads
 * h_ out big-endian. sha256Hex is the one-shot form, and hexDigest gives the text.
 */
#include "base/sha256.h"

#include <algorithm>
#include <cstring>

namespace nx {

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

void Sha256::compress(const uint8_t* block) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) {
    // Each schedule word is read from four block bytes, big-endian.
    w[t] = uint32_t{block[4 * t]} << 24 | uint32_t{block[4 * t + 1]} << 16 |
           uint32_t{block[4 * t + 2]} << 8 | uint32_t{block[4 * t + 3]};
  }
  // Expands the 16 block words into the 64-word schedule.
  for (int t = 16; t < 64; ++t) {
    uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
    uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int t = 0; t < 64; ++t) {
    uint32_t t1 =
        h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[t] + w[t];
    uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}

void Sha256::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  length_ += n;
  // Tops up a partial block first; when the new bytes do not fill it, they stay pending and
  // nothing is compressed.
  if (pendingSize_ > 0) {
    size_t take = std::min(n, pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, p, take);
    pendingSize_ += take;
    p += take;
    n -= take;
    if (pendingSize_ < pending_.size()) return;
    compress(pending_.data());
    pendingSize_ = 0;
  }
  // Full blocks are compressed straight from the input; the remainder, fewer than 64 bytes, waits
  // in pending_.
  for (; n >= 64; p += 64, n -= 64) compress(p);
  std::memcpy(pending_.data(), p, n);
  pendingSize_ = n;
}

Sha256::Digest Sha256::finish() {
  // The length is taken before the padding is fed, because update adds the padding to length_ as
  // well.
  const uint64_t bits = length_ * 8;
  // A one bit, zeros up to 56 bytes into a block, then the message length in bits, big-endian.
  uint8_t tail[72] = {0x80};
  // zeros includes the 0x80 byte, so pending plus tail ends on a block boundary. With 10 pending,
  // 46 + 8 tail bytes make 64; with 60 pending, 60 + 8 make 128. At most 72 tail bytes are used.
  size_t zeros = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
  for (int k = 0; k < 8; ++k) tail[zeros + static_cast<size_t>(k)] = uint8_t(bits >> (56 - 8 * k));
  update(std::string_view(reinterpret_cast<const char*>(tail), zeros + 8));
  Digest digest;
  for (size_t i = 0; i < 8; ++i)
    for (size_t k = 0; k < 4; ++k) digest[4 * i + k] = uint8_t(h_[i] >> (24 - 8 * k));
  return digest;
}

std::string hexDigest(const Sha256::Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

std::string sha256Hex(std::string_view bytes) {
  Sha256 sha;
  sha.update(bytes);
  return hexDigest(sha.finish());
}

}  // namespace nx
