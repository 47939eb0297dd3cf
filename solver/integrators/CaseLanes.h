// Vectors of doubles for the kernels built once per lane width: 128 bits
// (every x86-64), 256 (AVX) and 512 (AVX-512F). Only the types and the
// whole-vector loads and stores; the bodies using them live in files built
// with -ffp-contract=off, so that each sum keeps the rounding of the scalar
// road.
#pragma once

namespace Tarq::Lanes {

typedef double Lanes2 __attribute__((vector_size(16)));
typedef double Lanes4 __attribute__((vector_size(32)));
typedef double Lanes8 __attribute__((vector_size(64)));

template <class V> constexpr int kWidth = static_cast<int>(sizeof(V) / sizeof(double));

// The same vectors as they lie in rows of doubles: aligned to a double only,
// and free to alias them. Read and written through these, a vector goes to
// and from a register whole (a copy by memcpy may be made in pieces through
// the stack).
typedef double Lanes2InRows __attribute__((vector_size(16), aligned(8), may_alias));
typedef double Lanes4InRows __attribute__((vector_size(32), aligned(8), may_alias));
typedef double Lanes8InRows __attribute__((vector_size(64), aligned(8), may_alias));

// Picked per lane type by specialisation: the alignment and aliasing of
// these types would be dropped from a template argument.
template <class V> struct InRows;
template <> struct InRows<Lanes2> {
  using Type = Lanes2InRows;
};
template <> struct InRows<Lanes4> {
  using Type = Lanes4InRows;
};
template <> struct InRows<Lanes8> {
  using Type = Lanes8InRows;
};

// Taken by reference, never by value, so that no vector crosses a call in
// the registers of one width or another.
template <class V> [[gnu::always_inline]] inline void Load(V& v, const double* p)
{
  v = *reinterpret_cast<const typename InRows<V>::Type*>(p);
}

template <class V> [[gnu::always_inline]] inline void Store(double* p, const V& v)
{
  *reinterpret_cast<typename InRows<V>::Type*>(p) = v;
}

} // namespace Tarq::Lanes
