#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A property that must hold for every input: when it does not, the input is
// a finding. abort() makes libFuzzer save it as a crash file.
#define FUZZ_CHECK(condition, ...)                                                                   \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);      \
            fuzzDetails(__VA_ARGS__);                                                                \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)

inline void fuzzDetails() {}
template<typename... Rest>
void fuzzDetails(const QString &text, const Rest &...rest)
{
    std::fprintf(stderr, "  %s\n", qUtf8Printable(text));
    fuzzDetails(rest...);
}
