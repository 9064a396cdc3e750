#pragma once
#include <array>
#include <bit>
#include <cstdint>

namespace varnel {

// 256-bit set over a 16 x 16 grid: bit row * 16 + col. Boards use the
// top-left corner. A shape mask shifted onto the grid would wrap from the end
// of one row into the next; the fit test only keeps corners whose box stays
// inside the grid, so boards may use all 16 columns.
class GridBits {
 public:
  static constexpr int kStride = 16;
  static constexpr int kSide = 16;
  static constexpr int kBits = kStride * kSide;

  constexpr GridBits() = default;

  static constexpr int index(int row, int col) { return row * kStride + col; }
  static constexpr bool inGrid(int row, int col) { return row >= 0 && row < kSide && col >= 0 && col < kStride; }

  constexpr bool test(int bit) const { return (w_[bit >> 6] >> (bit & 63)) & 1u; }
  constexpr void set(int bit) { w_[bit >> 6] |= std::uint64_t{1} << (bit & 63); }
  constexpr void reset(int bit) { w_[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63)); }
  constexpr void assign(int bit, bool on) { on ? set(bit) : reset(bit); }

  constexpr bool any() const { return (w_[0] | w_[1] | w_[2] | w_[3]) != 0; }
  constexpr bool none() const { return !any(); }
  constexpr int count() const {
    return std::popcount(w_[0]) + std::popcount(w_[1]) + std::popcount(w_[2]) + std::popcount(w_[3]);
  }
  // Number of set bits below `bit`; the rank of a cell in row-major order.
  constexpr int countBelow(int bit) const {
    int n = 0;
    const int word = bit >> 6;
    for (int i = 0; i < word; ++i) n += std::popcount(w_[i]);
    const std::uint64_t low = (std::uint64_t{1} << (bit & 63)) - 1;
    return n + std::popcount(w_[word] & low);
  }
  // Lowest set bit, or -1 when empty.
  constexpr int lowest() const {
    for (int i = 0; i < 4; ++i) {
      if (w_[i]) return i * 64 + std::countr_zero(w_[i]);
    }
    return -1;
  }
  // Highest set bit, or -1 when empty.
  constexpr int highest() const {
    for (int i = 3; i >= 0; --i) {
      if (w_[i]) return i * 64 + 63 - std::countl_zero(w_[i]);
    }
    return -1;
  }
  // The 16 bits of one grid row, column 0 in bit 0.
  constexpr std::uint16_t row(int r) const { return static_cast<std::uint16_t>(w_[r >> 2] >> ((r & 3) * 16)); }
  constexpr void setRow(int r, std::uint16_t bits) {
    const int shift = (r & 3) * 16;
    w_[r >> 2] = (w_[r >> 2] & ~(std::uint64_t{0xFFFF} << shift)) | (std::uint64_t{bits} << shift);
  }
  // True when every bit of `sub` is set here.
  constexpr bool contains(const GridBits& sub) const {
    return ((sub.w_[0] & ~w_[0]) | (sub.w_[1] & ~w_[1]) | (sub.w_[2] & ~w_[2]) | (sub.w_[3] & ~w_[3])) == 0;
  }
  constexpr bool intersects(const GridBits& o) const {
    return ((o.w_[0] & w_[0]) | (o.w_[1] & w_[1]) | (o.w_[2] & w_[2]) | (o.w_[3] & w_[3])) != 0;
  }

  // Bit i of the result is bit i + n of this (n in [0, 256)).
  constexpr GridBits shiftedDown(int n) const {
    GridBits r;
    const int words = n >> 6, bits = n & 63;
    for (int i = 0; i + words < 4; ++i) {
      std::uint64_t v = w_[i + words] >> bits;
      if (bits && i + words + 1 < 4) v |= w_[i + words + 1] << (64 - bits);
      r.w_[i] = v;
    }
    return r;
  }
  // Bit i + n of the result is bit i of this (n in [0, 256)).
  constexpr GridBits shiftedUp(int n) const {
    GridBits r;
    const int words = n >> 6, bits = n & 63;
    for (int i = 3; i - words >= 0; --i) {
      std::uint64_t v = w_[i - words] << bits;
      if (bits && i - words - 1 >= 0) v |= w_[i - words - 1] >> (64 - bits);
      r.w_[i] = v;
    }
    return r;
  }

  constexpr GridBits& operator&=(const GridBits& o) {
    for (int i = 0; i < 4; ++i) w_[i] &= o.w_[i];
    return *this;
  }
  constexpr GridBits& operator|=(const GridBits& o) {
    for (int i = 0; i < 4; ++i) w_[i] |= o.w_[i];
    return *this;
  }
  friend constexpr GridBits operator&(GridBits a, const GridBits& b) { return a &= b; }
  friend constexpr GridBits operator|(GridBits a, const GridBits& b) { return a |= b; }
  // a without the bits of b.
  friend constexpr GridBits andNot(GridBits a, const GridBits& b) {
    for (int i = 0; i < 4; ++i) a.w_[i] &= ~b.w_[i];
    return a;
  }
  friend constexpr bool operator==(const GridBits&, const GridBits&) = default;

  // Visits set bits in increasing order.
  template <class Fn>
  constexpr void forEach(Fn&& fn) const {
    for (int i = 0; i < 4; ++i) {
      std::uint64_t v = w_[i];
      while (v) {
        fn(i * 64 + std::countr_zero(v));
        v &= v - 1;
      }
    }
  }

  constexpr const std::array<std::uint64_t, 4>& words() const { return w_; }

 private:
  std::array<std::uint64_t, 4> w_{};
};

}  // namespace varnel
