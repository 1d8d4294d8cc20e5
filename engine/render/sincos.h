// The sine and cosine of a turn, as the renderer's transforms take them.
//
// Worked out in double precision and rounded once, so each is the float
// nearest the true value but in the rarest of cases (the C library's sincosf
// is a last bit off now and then). Every path that turns a vertex takes its
// turn from here: a quad drawn through its matrix and a particle written
// straight into the batch then agree to the last bit, and four turns cost
// about what one costs the library.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KSM {

#if defined(__SSE2__)
// The sines and cosines of four angles (radians). False, with nothing
// written, when an angle lies beyond 100,000 radians or is no number; the
// library takes those. A zero angle gives exactly 1 and +0.
inline bool SinCosFour(__m128 angle, __m128& sine, __m128& cosine) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    if (_mm_movemask_ps(_mm_cmple_ps(_mm_andnot_ps(sign, angle), _mm_set1_ps(1.0e5f))) != 0xF) return false;
    __m128i quadrants[2];
    __m128 sines[2], cosines[2];
    for (int half = 0; half < 2; ++half) {
        const __m128d x = _mm_cvtps_pd(half == 0 ? angle : _mm_movehl_ps(angle, angle));
        // x = n pi/2 + r with |r| <= pi/4; pi/2 in three parts, the first two
        // short enough that their products with n are exact.
        const __m128i n = _mm_cvtpd_epi32(_mm_mul_pd(x, _mm_set1_pd(0x1.45f306dc9c883p-1)));
        const __m128d nd = _mm_cvtepi32_pd(n);
        __m128d r = _mm_sub_pd(x, _mm_mul_pd(nd, _mm_set1_pd(0x1.921fb54p+0)));
        r = _mm_sub_pd(r, _mm_mul_pd(nd, _mm_set1_pd(0x1.10b46118p-30)));
        r = _mm_sub_pd(r, _mm_mul_pd(nd, _mm_set1_pd(0x1.313198a2e037p-61)));
        const __m128d r2 = _mm_mul_pd(r, r);
        // The series to r^11 and r^12, whose remainders lie far below a
        // float's rounding for |r| <= pi/4.
        const auto series = [&r2](const double* terms, int count) {
            __m128d sum = _mm_set1_pd(terms[count - 1]);
            for (int k = count - 2; k >= 0; --k) sum = _mm_add_pd(_mm_set1_pd(terms[k]), _mm_mul_pd(r2, sum));
            return sum;
        };
        static constexpr double kSine[5] = {-1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0,
                                            -1.0 / 39916800.0};
        static constexpr double kCosine[7] = {1.0,           -1.0 / 2.0,       1.0 / 24.0,         -1.0 / 720.0,
                                              1.0 / 40320.0, -1.0 / 3628800.0, 1.0 / 479001600.0};
        sines[half] = _mm_cvtpd_ps(_mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, r2), series(kSine, 5))));
        cosines[half] = _mm_cvtpd_ps(series(kCosine, 7));
        quadrants[half] = n;
    }
    const __m128 s = _mm_movelh_ps(sines[0], sines[1]), c = _mm_movelh_ps(cosines[0], cosines[1]);
    const __m128i n = _mm_unpacklo_epi64(quadrants[0], quadrants[1]);
    // By the quadrant n mod 4: the odd ones swap sine and cosine; the sine is
    // negated in quadrants 2 and 3, the cosine in 1 and 2.
    const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2);
    const __m128 swap = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(n, one), one));
    const __m128 sineSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(n, two), 30));
    const __m128 cosineSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(_mm_add_epi32(n, one), two), 30));
    const __m128 zero = _mm_cmpeq_ps(angle, _mm_setzero_ps());
    sine = _mm_andnot_ps(zero, _mm_xor_ps(_mm_or_ps(_mm_and_ps(swap, c), _mm_andnot_ps(swap, s)), sineSign));
    cosine = _mm_xor_ps(_mm_or_ps(_mm_and_ps(swap, s), _mm_andnot_ps(swap, c)), cosineSign);
    return true;
}
#endif

// One angle's sine and cosine, lane by lane what SinCosFour gives.
inline void SinCos(float angle, float& sine, float& cosine) {
    if (angle == 0.0f) {
        sine = 0.0f;
        cosine = 1.0f;
        return;
    }
#if defined(__SSE2__)
    __m128 s, c;
    if (SinCosFour(_mm_set1_ps(angle), s, c)) {
        sine = _mm_cvtss_f32(s);
        cosine = _mm_cvtss_f32(c);
        return;
    }
#endif
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

}  // namespace KSM
