// What the functions of truth values and the type tests share: the truth
// degree of a component, the truth of a character, the parts of a number
// whatever its kind, and the boolean integer most of them answer with.
#pragma once

#include <cstdint>

#include "monadic_frame.h"

// A truth degree: the component clamped to [0, 1], a NaN counting as 0.
inline double clamp01(double x) { return x > 1.0 ? 1.0 : x > 0.0 ? x : 0.0; }

// A truth degree as the dyadic connectives read it: clamped to [0, 1], a NaN
// and a negative zero passed on.
inline double truthdegree(double x) { return x > 1.0 ? 1.0 : x < 0.0 ? 0.0 : x; }

// The truth degrees of a number's parts: an integer is 1 above 0, else 0.
template <uint32_t K> inline void truthparts(const element& e, double* p) {
    if constexpr (K == INTEGER) {
        p[0] = e.value.integer > 0 ? 1.0 : 0.0;
    } else {
        readparts<K>(e, p);
        for (int i = 0; i < parts<K>; i++) p[i] = truthdegree(p[i]);
    }
}

// Combines the truth degrees of the first parts that both numbers have, part
// by part, into w (whose other parts the caller has cleared); returns how
// many parts it combined.
template <uint32_t KA, uint32_t KB, class F>
inline int combineparts(const element& a, const element& b, double* w, F combine) {
    constexpr int narrow = parts<KA> < parts<KB> ? parts<KA> : parts<KB>;
    double x[parts<KA>], y[parts<KB>];
    truthparts<KA>(a, x);
    truthparts<KB>(b, y);
    for (int i = 0; i < narrow; i++) w[i] = combine(x[i], y[i]);
    return narrow;
}

// A bit pattern is true unless it is all zeros; other characters are true
// above the blank.
inline bool charactertruth(unsigned char c, bool binary) { return binary ? c != 0 : c > 0x20; }

// The components of a real or hypercomplex number, in storage order (their
// count is the frames' parts<K>).
template <uint32_t K> inline const double* componentsof(const element& e) {
    if constexpr (K == REAL) return &e.value.real;
    if constexpr (K == COMPLEX) return e.value.complex_;
    if constexpr (K == QUATERNION) return e.quaternion;
    if constexpr (K == OCTONION) return e.value.octonion;
}

// Where a result of kind K puts its components: an octonion's go to the
// frame, which places them.
template <uint32_t K> inline double* resultcomponents(element& r, monadic_context& mc) {
    if constexpr (K == REAL) return &r.value.real;
    if constexpr (K == COMPLEX) return r.value.complex_;
    if constexpr (K == QUATERNION) return r.quaternion;
    if constexpr (K == OCTONION) return mc.octonion;
}

// Writes a number of kind K from its components, with its form and
// attributes.
template <uint32_t K>
inline uint32_t numberresult(element& r, monadic_context& mc, uint16_t form, uint16_t attributes,
                             const double* values) {
    r = element{};
    r.kind = K;
    r.form = form;
    r.attributes = attributes;
    double* to = resultcomponents<K>(r, mc);
    for (int p = 0; p < parts<K>; p++) to[p] = values[p];
    return kindbit(K);
}

// Writes a number of kind K: every component of the source through f.
template <uint32_t K, class F>
inline uint32_t eachpart(const element& s, element& r, monadic_context& mc, uint16_t form,
                         uint16_t attributes, F&& f) {
    const double* in = componentsof<K>(s);
    double out[parts<K>];
    for (int p = 0; p < parts<K>; p++) out[p] = f(in[p]);
    return numberresult<K>(r, mc, form, attributes, out);
}

// An integer 0 or 1 of FORM_BOOLEAN.
inline uint32_t booleaninteger(element& r, bool value, uint16_t attributes, uint16_t form = FORM_BOOLEAN) {
    r = element{};
    r.kind = INTEGER;
    r.form = form;
    r.attributes = attributes;
    r.value.integer = value;
    return HASINTEGER;
}

// The truth value of a character or an integer, as BOOLEAN and LOGICAL
// give it: a FORM_BOOLEAN integer is one already; another integer keeps the
// attributes the frame gave its cell.
template <uint32_t K> inline uint32_t plaintruth(const element& s, element& r) {
    if constexpr (K == ASCII) {
        return booleaninteger(r, charactertruth(s.value.ascii, s.form == FORM_BINARY), 0);
    } else {
        if (s.form == FORM_BOOLEAN) {
            r = s;
            return HASINTEGER;
        }
        return booleaninteger(r, s.value.integer > 0, r.attributes);
    }
}

// Whether the form marks a truth value already.
inline bool truthform(uint16_t form) { return form == FORM_BOOLEAN || form == FORM_LOGICAL; }
