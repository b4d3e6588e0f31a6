/*
 * Sixteen bytes at a time: the steps the text copy (LF as CR LF) and the
 * trailing white-space scan take on a run of sixteen bytes, each a named
 * function with two bodies of one contract. The SSE2 body (namespace sse2)
 * is built where the processor has SSE2; its scalar twin (namespace scalar)
 * is built everywhere, serves where SSE2 is missing (32-bit x86 builds,
 * Windows DLLs), and is what the tests hold the SSE2 body to. Callers use
 * the plain names, which are the bodies the build has. Header-only, so both
 * layers inline the steps.
 *
 * A lane is one byte of the sixteen; a lane mask has bit i set for lane i
 * and every bit from 16 up clear.
 */
#ifndef RTQ_BYTES16_H
#define RTQ_BYTES16_H

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RTQ_BYTES16_SSE2 1
#else
#define RTQ_BYTES16_SSE2 0
#endif

namespace rtq::bytes16 {

constexpr unsigned kLanes = 16;
constexpr uint32_t kAllLanes = 0xFFFFu;

/* The scalar bodies, built everywhere. */
namespace scalar {

/* The lanes of p[0, 16) that hold `byte`. */
inline uint32_t equalLanes(const unsigned char *p, unsigned char byte) noexcept
{
    uint32_t mask = 0;
    for (unsigned i = 0; i < kLanes; ++i)
        mask |= static_cast<uint32_t>(p[i] == byte) << i;
    return mask;
}

/* p[0, 16) copied to out[0, 16) (the two do not overlap), and the lanes
 * that hold `byte`. */
inline uint32_t copyEqualLanes(unsigned char *out, const unsigned char *p, unsigned char byte) noexcept
{
    memcpy(out, p, kLanes);
    return equalLanes(p, byte);
}

/* p[0, 16) copied to out[0, 16) (the two do not overlap) when no lane holds
 * `byte`; whether it was. */
inline bool copyWhenAbsent(unsigned char *out, const unsigned char *p, unsigned char byte) noexcept
{
    if (equalLanes(p, byte) != 0)
        return false;
    memcpy(out, p, kLanes);
    return true;
}

}  // namespace scalar

#if RTQ_BYTES16_SSE2
/* The SSE2 bodies: the same contracts, sixteen lanes in one instruction. */
namespace sse2 {

inline __m128i sought(unsigned char byte) noexcept
{
    return _mm_set1_epi8(static_cast<char>(byte));
}

inline uint32_t equalLanes(const unsigned char *p, unsigned char byte) noexcept
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, sought(byte))));
}

inline uint32_t copyEqualLanes(unsigned char *out, const unsigned char *p, unsigned char byte) noexcept
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), chunk);
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, sought(byte))));
}

inline bool copyWhenAbsent(unsigned char *out, const unsigned char *p, unsigned char byte) noexcept
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, sought(byte))) != 0)
        return false;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), chunk);
    return true;
}

}  // namespace sse2
namespace body = sse2;
#else
namespace body = scalar;
#endif

/* The bodies the build has. */
using body::copyEqualLanes;
using body::copyWhenAbsent;
using body::equalLanes;

/* The lanes a mask leaves out. */
inline uint32_t otherLanes(uint32_t mask) noexcept
{
    return ~mask & kAllLanes;
}

/* The lowest lane of a mask that has one. */
inline unsigned firstLane(uint32_t mask) noexcept
{
    return static_cast<unsigned>(__builtin_ctz(mask));
}

/* The highest lane of a mask that has one: 31 - clz, one bsr on x86. */
inline unsigned highestLane(uint32_t mask) noexcept
{
    return 31u - static_cast<unsigned>(__builtin_clz(mask));
}

/*
 * How many lanes lie above the highest lane of a mask that has one:
 * 15 - highest. The mask sits in the low 16 bits of a 32-bit word, so
 * counted by the leading zeros, which count the 16 unused bits too, it is
 * 16 - (32 - clz), that is clz - 16; through the highest lane the compiler
 * folds it into the caller's subtraction.
 */
inline unsigned lanesAfterLast(uint32_t mask) noexcept
{
    return kLanes - 1 - highestLane(mask);
}

}  // namespace rtq::bytes16

#endif
