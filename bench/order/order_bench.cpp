// Sorting 100,000 names: the listing order against the byte rule it
// replaced (bytes with a-z as A-Z, ties by raw bytes), on ASCII names like
// those of a build's output and on names of many scripts.
#include "cod/listing_order.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kNameCount = 100000;

// Bytes from 0x80 up pass unchanged, so letters outside ASCII keep their case: 'b' (98) becomes
// 66, but the two bytes of "é" stay.
unsigned char UpperAscii(unsigned char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<unsigned char>(ch - 32) : ch; }

// Folded bytes decide first, then length, then raw bytes. "App-1.cod" and "app-1.cod" tie on the
// first two, and 'A' (65) before 'a' (97) settles it, so only identical names compare as equal.
bool ByteRuleLess(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = UpperAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = UpperAscii(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// Names STEM-1.cod to STEM-100000.cod, the stems taken in turn, shuffled
// the same way on every run.
std::vector<std::string> MakeNames(const std::vector<std::string>& stems) {
    std::vector<std::string> names;
    names.reserve(kNameCount);
    // Needs at least one stem, as the index is a remainder. The number makes each name distinct;
    // counting from 1, twelve stems start with stems[1].
    for (int i = 1; i <= kNameCount; ++i) names.push_back(stems[i % stems.size()] + "-" + std::to_string(i) + ".cod");
    std::shuffle(names.begin(), names.end(), std::mt19937(20240601));
    return names;
}

const std::vector<std::string>& AsciiNames() {
    // Built on the first call, which comes before the timed loop, and kept for later runs.
    static const std::vector<std::string> names = MakeNames({"App"});
    return names;
}

const std::vector<std::string>& MixedNames() {
    // The last stem is not valid UTF-8, so the orders also meet malformed names.
    static const std::vector<std::string> names =
        MakeNames({"App", "app", "Émile", "éclair", "Straße", "Ωmega", "ωmega", "данные", "Данные", "软件",
                   "𝒜pp", "\xE9t\xE9"});
    return names;
}

template <typename Less>
void SortNames(benchmark::State& state, const std::vector<std::string>& names, Less less) {
    // Views keep the sort to moving pointers and lengths; the strings stay in the static lists,
    // which outlive them.
    const std::vector<std::string_view> shuffled(names.begin(), names.end());
    for (auto _ : state) {
        // Each round needs a fresh shuffled copy, or later rounds would sort sorted input; the
        // pause keeps the copying out of the time.
        state.PauseTiming();
        std::vector<std::string_view> sorted = shuffled;
        state.ResumeTiming();
        std::sort(sorted.begin(), sorted.end(), less);
        // Keeps the compiler from dropping a sort whose result is not used.
        benchmark::DoNotOptimize(sorted.data());
    }
}

// Each lambda has its own type, so SortNames is instantiated per rule and std::sort can inline the
// comparison instead of calling through a function pointer.
constexpr auto kByteRule = [](std::string_view a, std::string_view b) { return ByteRuleLess(a, b); };
constexpr auto kNtfsRule = [](std::string_view a, std::string_view b) { return NtfsNameLess(a, b); };

void AsciiByteRule(benchmark::State& state) { SortNames(state, AsciiNames(), kByteRule); }
void AsciiNtfsRule(benchmark::State& state) { SortNames(state, AsciiNames(), kNtfsRule); }
void MixedByteRule(benchmark::State& state) { SortNames(state, MixedNames(), kByteRule); }
void MixedNtfsRule(benchmark::State& state) { SortNames(state, MixedNames(), kNtfsRule); }

BENCHMARK(AsciiByteRule)->Unit(benchmark::kMillisecond);
BENCHMARK(AsciiNtfsRule)->Unit(benchmark::kMillisecond);
BENCHMARK(MixedByteRule)->Unit(benchmark::kMillisecond);
BENCHMARK(MixedNtfsRule)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
