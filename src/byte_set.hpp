// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Sets of bytes fixed at compile time, and a scan for the first byte outside
// one that tests a whole block of bytes at once. The reader passes over long
// runs (whitespace, leading zeros, digits past the 32-bit range) with it, so
// that a run costs about what reading it costs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vendrel {

struct ByteRange {
  unsigned char first;
  unsigned char last;
};

template <ByteRange... ranges>
struct ByteSet {
  static constexpr bool contains(int c) noexcept {
    return ((c >= ranges.first && c <= ranges.last) || ...);
  }
};

// The same set with one more byte in it.
template <unsigned char byte, ByteRange... ranges>
constexpr auto with_byte(ByteSet<ranges...> set) noexcept {
  if constexpr (ByteSet<ranges...>::contains(byte)) {
    return set;
  } else {
    return ByteSet<ranges..., ByteRange{.first = byte, .last = byte}>{};
  }
}

// How many bytes the scan reads at a time, and so how many may be read past
// the byte where it stops: four vectors of the width that SSE2 and NEON have.
inline constexpr std::size_t kScanBlock = 64;

using ByteVector = unsigned char __attribute__((vector_size(16)));
using SignedByteVector = signed char __attribute__((vector_size(16)));
// The lanes seen as the processor's words, to find a byte in (a 64-bit word
// on a 32-bit processor is two registers and a call to count its zeros), and
// as two 64-bit halves, to test a whole block.
using Word = std::uintptr_t;
using WordVector = Word __attribute__((vector_size(16)));
using HalfVector = std::uint64_t __attribute__((vector_size(16)));

// All ones in each lane whose byte is in the range, wrapped in a struct: a
// bare vector result would have an ABI of its own on 32-bit x86 without SSE,
// which GCC warns of; a struct is passed the same way everywhere, and inlined
// away. A wider range is moved to the bottom of the signed bytes, so that
// one signed comparison (which every vector unit has) tells it.
struct Lanes {
  SignedByteVector mask;
};

template <ByteRange range>
constexpr Lanes lanes_in(ByteVector const& bytes) noexcept {
  if constexpr (range.first == range.last) {
    return {bytes == range.first};
  } else {
    constexpr int kWidth = range.last - range.first;
    auto const shifted = reinterpret_cast<SignedByteVector>(
        static_cast<ByteVector>(bytes + static_cast<unsigned char>(0x80 - range.first)));
    return {shifted <= static_cast<signed char>(kWidth - 0x80)};
  }
}

// All ones in each lane whose byte is in the set.
template <ByteRange... ranges>
Lanes lanes_in(ByteSet<ranges...> /*set*/, char const* from) noexcept {
  ByteVector bytes;
  std::memcpy(&bytes, from, sizeof bytes);
  return {(lanes_in<ranges>(bytes).mask | ...)};
}

// Whether the target's baseline has vector registers of that width (SSE2,
// NEON, AltiVec/VSX, WebAssembly's SIMD). Elsewhere each vector operation is
// sixteen operations on bytes, and the block is better left a loop.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__ALTIVEC__) || defined(__wasm_simd128__)
inline constexpr bool kNativeVectors = true;
#else
inline constexpr bool kNativeVectors = false;
#endif

// 32-bit x86 as the distributions build it (i686) has no SSE2 in its
// baseline, though nearly every x86 processor made this century has it;
// without, each vector operation is sixteen on bytes, some twenty
// instructions a byte. So there the scan is compiled for SSE2 as well, and
// the processor is asked (libgcc's model of it, made before main) which to run.
#if defined(__i386__) && !defined(__SSE2__)
#define VENDREL_SSE2_AT_RUN_TIME 1
#else
#define VENDREL_SSE2_AT_RUN_TIME 0
#endif

// Whether every lane is all ones. A 32-bit processor takes each half out of
// the vector unit as two words, so there the halves are folded in it first.
inline bool all_ones(Lanes const& lanes) noexcept {
  auto halves = reinterpret_cast<HalfVector>(lanes.mask);
  if constexpr (sizeof(Word) < sizeof(std::uint64_t)) {
    halves &= __builtin_shufflevector(halves, halves, 1, 0);
    return halves[0] == ~std::uint64_t{0};
  } else {
    return (halves[0] & halves[1]) == ~std::uint64_t{0};
  }
}

// All ones in each lane where every vector of the block at `from` has its
// byte in the set. With native vectors the four are folded at compile time,
// so that the block is unrolled at any optimisation level, not only where
// the optimiser chooses to (GCC's -O2 keeps the loop); without them, a loop,
// which keeps the program small (a folded block doubles it on MIPS).
template <bool native_vectors, class Set, std::size_t... vector>
Lanes block_lanes_in(Set set, char const* from, std::index_sequence<vector...> all) noexcept {
  if constexpr (native_vectors) {
    return {(lanes_in(set, from + (vector * sizeof(ByteVector))).mask & ...)};
  } else {
    SignedByteVector lanes = lanes_in(set, from).mask;
    for (std::size_t v = 1; v < all.size(); ++v) {
      lanes &= lanes_in(set, from + (v * sizeof(ByteVector))).mask;
    }
    return {lanes};
  }
}

// The scan of find_first_not_in below, with native vectors or without.
//
// Written with the compilers' generic vectors rather than any one machine's
// instructions: a block of four vectors is compared with every range at
// once, and only in the block where the run ends is the byte looked for.
template <bool native_vectors, class Set>
char const* scan_blocks(Set set, char const* from) noexcept {
  constexpr auto kVectors = std::make_index_sequence<kScanBlock / sizeof(ByteVector)>{};
  while (all_ones(block_lanes_in<native_vectors>(set, from, kVectors))) {
    from += kScanBlock;
  }
  // The block holds a byte outside the set: find the first one, a word at a time.
  for (;; from += sizeof(ByteVector)) {
    auto const outside = ~reinterpret_cast<WordVector>(lanes_in(set, from).mask);
    for (std::size_t i = 0; i < sizeof outside / sizeof(Word); ++i) {
      if (Word const word = outside[i]) {
        int const bits = std::endian::native == std::endian::little ? std::countr_zero(word)
                                                                    : std::countl_zero(word);
        return from + (i * sizeof word) + static_cast<std::size_t>(bits / 8);
      }
    }
  }
}

#if VENDREL_SSE2_AT_RUN_TIME
// The same scan in SSE2, everything it calls inlined so that it is all
// compiled for SSE2 too.
template <class Set>
[[gnu::target("sse2"), gnu::flatten]] char const* scan_blocks_in_sse2(Set set,
                                                                      char const* from) noexcept {
  return scan_blocks<true>(set, from);
}
#endif

// The first byte at or after `from` that is not in the set. Such a byte must
// stand somewhere ahead (a sentinel), with kScanBlock readable bytes past it.
template <class Set>
char const* find_first_not_in(Set set, char const* from) noexcept {
#if VENDREL_SSE2_AT_RUN_TIME
  if (__builtin_cpu_supports("sse2")) {
    return scan_blocks_in_sse2(set, from);
  }
#endif
  return scan_blocks<kNativeVectors>(set, from);
}

}  // namespace vendrel
